// What the shell does for unsent conversation text whatever view is shown: signing out and
// installing an update ask first (the text lives in this page's session storage, which the
// update's restart does not keep), leaving or reloading the page asks while some is kept, and the
// account's composer texts go only once its sign-out went through; a sign-out that fails after the
// question leaves them for the member's return. Pending requests stay: they belong to their
// account only and are re-checked when it signs in again in this tab.
import { account_id_of, type ShellOperationFactory, StepStopped } from "../shell";
import { drop_conversation_drafts, has_unsent_conversation_text } from "./conversation_storage";

export const TEXT_UNSENT = "首页或历史会话中有尚未发送的文字。";
// The question of each step the text stops, in the words of what waits for it.
const QUESTIONS = {
  "before-sign-out": { text: TEXT_UNSENT, action: "logout" },
  "before-update": { text: "首页或历史会话中有尚未发送的文字，请先发送或自行保存后再更新。", action: "update" },
} as const;

export const conversation_operation_factory: ShellOperationFactory = (core) => {
  const unsent = () => {
    const state = core.state.get();
    return state.snapshot?.newTaskRoute === "prompt-r1" && has_unsent_conversation_text(account_id_of(state));
  };

  for (const step of ["before-sign-out", "before-update"] as const) {
    const { text, action } = QUESTIONS[step];
    const ask = async () => {
      if (!unsent()) return;
      if (!(await core.operations.ask_before_leaving([text], action))) throw new StepStopped();
    };
    core.registerStep(step, ask, "unsent-conversation");
  }
  core.registerLeaveCheck(unsent);

  core.registerAccountReset((previous, departure) => {
    if (departure === "signed-out") drop_conversation_drafts(previous);
  });
  return {};
};
