// What the shell does for unsent conversation text whatever view is shown: signing out asks
// first, leaving or reloading the page asks while some is kept, and the account's composer texts
// go only once its sign-out went through; a sign-out that fails after the question leaves them
// for the member's return. Pending requests stay: they belong to their account only and are
// re-checked when it signs in again in this tab.
import { account_id_of, type ShellOperationFactory, StepStopped } from "../shell";
import { drop_conversation_drafts, has_unsent_conversation_text } from "./conversation_storage";

export const TEXT_UNSENT = "首页或历史会话中有尚未发送的文字。";

export const conversation_operation_factory: ShellOperationFactory = (core) => {
  const unsent = () => {
    const state = core.state.get();
    return state.snapshot?.newTaskRoute === "prompt-r1" && has_unsent_conversation_text(account_id_of(state));
  };

  core.registerStep(
    "before-sign-out",
    async () => {
      if (!unsent()) return;
      if (!(await core.operations.ask_before_leaving([TEXT_UNSENT], "logout"))) throw new StepStopped();
    },
    "unsent-conversation",
  );
  core.registerLeaveCheck(unsent);

  core.registerAccountReset((previous, departure) => {
    if (departure === "signed-out") drop_conversation_drafts(previous);
  });
  return {};
};
