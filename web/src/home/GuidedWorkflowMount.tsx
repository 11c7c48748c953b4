import { useCallback } from "react";
import { ResultActions } from "../results/ResultActions";
import {
  useAccount,
  useAccountScopedState,
  useCurrentTask,
  useNavigate,
  usePath,
  useRequests,
  useSetNotice,
  useSetPageError,
  useShellOperations,
  workflow_return_conversation,
} from "../shell";
import {
  FORM_DRAFTS_KEY,
  PENDING_CREATES_KEY,
  type FormDrafts,
  type PendingCreates,
} from "../workflow/page/guided_memory";
import { GuidedWorkflowPage } from "../workflow/page/GuidedWorkflowPage";
import type { StepResultTask } from "../workflow/page/page_context";

const EMPTY = Object.freeze({});

/** The segment after `prefix` up to the next slash, as it stands in the path. */
function segment_after(path: string, prefix: string): string | undefined {
  if (!path.startsWith(prefix)) return undefined;
  const segment = path.slice(prefix.length).split("/")[0];
  return segment === "" ? undefined : segment;
}

/** The guided workflow page as the shell mounts it on "/prompt-r1…" and for a guided result. */
export default function GuidedWorkflowMount() {
  const account = useAccount();
  const { guided_request, shell_request } = useRequests();
  const navigate = useNavigate();
  const path = usePath();
  const currentTask = useCurrentTask();
  const operations = useShellOperations();
  const setNotice = useSetNotice();
  const setPageError = useSetPageError();
  const [formDrafts, setFormDrafts] = useAccountScopedState<FormDrafts>(FORM_DRAFTS_KEY, EMPTY);
  const [pendingCreates, setPendingCreates] = useAccountScopedState<PendingCreates>(PENDING_CREATES_KEY, EMPTY);
  const onResult = path.startsWith("/results/");

  const renderResultActions = useCallback(
    (task: StepResultTask) => (
      <ResultActions
        task={task}
        title={task.title}
        notify={(text) => setNotice(text, "success")}
        fail={setPageError}
        download={shell_request.download}
      />
    ),
    [setNotice, setPageError, shell_request],
  );

  return (
    <GuidedWorkflowPage
      request={guided_request}
      navigate={(to) => navigate(to)}
      openBusinessProfile={operations.open_business_profile}
      accountId={account.account.id}
      memory={{ formDrafts, pendingCreates, setFormDrafts, setPendingCreates }}
      workflowId={onResult ? undefined : segment_after(path, "/prompt-r1/workflows/")}
      taskId={onResult ? currentTask?.id : undefined}
      initialCapability={onResult ? undefined : segment_after(path, "/prompt-r1/tool/")}
      returnConversation={onResult ? undefined : workflow_return_conversation(path)}
      resultBack={
        onResult ? { label: operations.results_back_label(), action: operations.return_to_results } : undefined
      }
      renderResultActions={renderResultActions}
    />
  );
}
