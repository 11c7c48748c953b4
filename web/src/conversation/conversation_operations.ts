// What the shell does for unsent conversation text whatever view is shown: signing out asks
// first, leaving or reloading the page asks while some is kept, and a confirmed sign-out forgets
// the account's composer texts. Pending requests stay: they belong to their account only and are
// re-checked when it signs in again in this tab.
import { account_id_of, type ShellOperationFactory, StepStopped } from "../shell";
import { drop_conversation_drafts, has_unsent_conversation_text } from "./conversation_storage";

export const TEXT_UNSENT = "首页或历史会话中有尚未发送的文字。";

export const conversation_operation_factory: ShellOperationFactory = (core) => {
  const account = () => account_id_of(core.state.get());
  const unsent = () => {
    const state = core.state.get();
    return state.snapshot?.newTaskRoute === "prompt-r1" && has_unsent_conversation_text(account());
  };
  // The account whose sign-out the user confirmed; its texts go once it has signed out.
  let leaving = "";

  core.registerStep(
    "before-sign-out",
    async () => {
      leaving = "";
      if (!unsent()) return;
      if (!(await core.operations.ask_before_leaving([TEXT_UNSENT], "logout"))) throw new StepStopped();
      leaving = account();
    },
    "unsent-conversation",
  );
  core.registerLeaveCheck(unsent);

  core.registerAccountReset((previous) => {
    if (previous === leaving) drop_conversation_drafts(previous);
    leaving = "";
  });
  return {};
};
