// What the shell does for lesson drafts whatever view is shown: every kept draft of the account is
// saved before signing out (a failure opens the learning page and keeps the account signed in)
// and before an update installs, leaving or reloading the page asks first while one is unsaved,
// and the drafts of an account are forgotten when it goes.
import { account_id_of, type ShellOperationFactory } from "../shell";
import { flushLessonDrafts, forgetLessonDrafts, hasUnsavedLessonDrafts } from "./lesson_draft_store";

const LEARNING_PATH = "/learning";

export const lesson_draft_operations: ShellOperationFactory = (core) => {
  const account = () => account_id_of(core.state.get());

  core.registerStep(
    "before-sign-out",
    async () => {
      try {
        await flushLessonDrafts(account());
      } catch (failure) {
        // The sign-out stops with the failure on the error strip, beside the draft it concerns.
        core.navigate(LEARNING_PATH);
        throw failure;
      }
    },
    "lesson-drafts",
  );
  core.registerStep("before-update", () => flushLessonDrafts(account()), "lesson-drafts");
  core.registerLeaveCheck(() => hasUnsavedLessonDrafts(account()));

  core.registerAccountReset((previous) => forgetLessonDrafts(previous));
  return {};
};
