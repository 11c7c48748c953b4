// What the shell does for the learning area whatever view is shown: signing out and installing an
// update wait for unsaved notes, leaving or reloading the page asks first while one is kept, and
// the kept notes of an account are forgotten when it goes.
import { account_id_of, type ShellOperationFactory, StepStopped } from "../shell";
import {
  INITIAL_PAGE_STATE,
  LEARNING_PAGE_KEY,
  LEARNING_PATH,
  openNoteEditor,
  type LearningPageState,
} from "./learning_page_state";
import { unsavedNotes } from "./unsaved_note_store";

// The warning of each step the note stops, in the words of what waits for it.
const TEXT_NOTE_UNSAVED = {
  "before-sign-out": "学习笔记尚未保存，请保存或明确放弃本次填写后再退出。",
  "before-update": "学习笔记尚未保存，请保存或明确放弃本次填写后再更新。",
} as const;

/** Whether leaving the page would lose a note the account is writing. Lesson drafts have their
 *  own leave question, in the teaching area's operations (`lesson_operations.ts`). */
export function hasUnsavedLearningInput(accountId: string): boolean {
  return accountId !== "" && unsavedNotes.first(accountId) !== undefined;
}

export const learning_operation_factory: ShellOperationFactory = (core) => {
  const account = () => account_id_of(core.state.get());

  // A kept note lives only in this page's memory (its editor may be closed): the member settles
  // it on the learning page before the account or the application goes.
  const stop_on_unsaved_note = async (warning: string) => {
    const kept = unsavedNotes.first(account());
    if (!kept) return;
    core.state.set(({ records }) => {
      const page = (records.scoped[LEARNING_PAGE_KEY] as LearningPageState | undefined) ?? INITIAL_PAGE_STATE;
      const opened = openNoteEditor(page, kept.enrollmentId, kept.lessonId);
      return { records: { ...records, scoped: { ...records.scoped, [LEARNING_PAGE_KEY]: opened } } };
    });
    core.navigate(LEARNING_PATH);
    core.setNotice(warning, "warning");
    throw new StepStopped();
  };
  for (const step of ["before-sign-out", "before-update"] as const) {
    core.registerStep(step, () => stop_on_unsaved_note(TEXT_NOTE_UNSAVED[step]), "unsaved-note");
  }
  core.registerLeaveCheck(() => hasUnsavedLearningInput(account()));

  core.registerAccountReset((previous) => unsavedNotes.clear(previous));
  return {};
};
