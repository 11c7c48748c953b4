import { useAccount, useShellOperations } from "../shell";
import { DraftReplaceDialog } from "./DraftReplaceDialog";
import { TOOL_STATE } from "./tool_session";
import { useToolState } from "./use_tool_state";

/** The shell's draft-replacement question, shown while one of this account is pending. */
export function DraftReplaceQuestion() {
  const account = useAccount();
  const [question] = useToolState(TOOL_STATE.replaceQuestion);
  const { answer_draft_replacement } = useShellOperations();
  if (!question || question.accountId !== account.account.id) return null;
  return (
    <DraftReplaceDialog
      value={question}
      onCancel={() => answer_draft_replacement(false)}
      onConfirm={() => answer_draft_replacement(true)}
    />
  );
}
