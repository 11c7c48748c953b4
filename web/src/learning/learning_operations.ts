// What the shell does for the learning area whatever view is shown: signing out waits for
// unsaved notes, leaving or reloading the page asks first while one is kept, and the kept notes
// of an account are forgotten when it goes.
import type { ShellOperationFactory } from "../shell/store/operations";
import { StepStopped } from "../shell/store/shell_core";
import { account_id_of } from "../shell/store/shell_state";
import {
  INITIAL_PAGE_STATE,
  LEARNING_PAGE_KEY,
  LEARNING_PATH,
  openNoteEditor,
  type LearningPageState,
} from "./learning_page_state";
import { unsavedNotes } from "./unsaved_note_store";

const TEXT_NOTE_UNSAVED = "学习笔记尚未保存，请保存或明确放弃本次填写后再退出。";

/** Whether leaving the page would lose a note the account is writing. Lesson drafts have their
 *  own leave question, in the teaching area's operations (`lesson_operations.ts`). */
export function hasUnsavedLearningInput(accountId: string): boolean {
  return accountId !== "" && unsavedNotes.first(accountId) !== undefined;
}

export const learning_operation_factory: ShellOperationFactory = (core) => {
  const account = () => account_id_of(core.state.get());

  core.registerStep("before-sign-out", async () => {
    const kept = unsavedNotes.first(account());
    if (!kept) return;
    core.state.set(({ records }) => {
      const page = (records.scoped[LEARNING_PAGE_KEY] as LearningPageState | undefined) ?? INITIAL_PAGE_STATE;
      const opened = openNoteEditor(page, kept.enrollmentId, kept.lessonId);
      return { records: { ...records, scoped: { ...records.scoped, [LEARNING_PAGE_KEY]: opened } } };
    });
    core.navigate(LEARNING_PATH);
    core.setNotice(TEXT_NOTE_UNSAVED, "warning");
    throw new StepStopped();
  });

  window.addEventListener("beforeunload", (event) => {
    if (!hasUnsavedLearningInput(account())) return;
    event.preventDefault();
    // Older engines ask only when a return value is set.
    event.returnValue = "";
  });

  core.registerAccountReset((previous) => unsavedNotes.clear(previous));
  return {};
};
