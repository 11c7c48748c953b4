// The page-wide memory of note editors whose text differs from the saved note. It lives as long
// as the page; the shell asks it before signing out and before the page is left.
import { isNoteChanged, type NoteEditorState } from "./note_draft";

function key_of(accountId: string, enrollmentId: string, lessonId: string): string {
  return JSON.stringify([accountId, enrollmentId, lessonId]);
}

function copy(state: NoteEditorState): NoteEditorState {
  return { ...state, baseline: { ...state.baseline } };
}

export class UnsavedNoteStore {
  private kept = new Map<string, NoteEditorState>();

  read(accountId: string, enrollmentId: string, lessonId: string): NoteEditorState | undefined {
    const state = this.kept.get(key_of(accountId, enrollmentId, lessonId));
    return state ? copy(state) : undefined;
  }

  /** Keeps a changed state; a state whose text equals its baseline is forgotten. */
  write(state: NoteEditorState): void {
    const key = key_of(state.accountId, state.enrollmentId, state.lessonId);
    if (isNoteChanged(state)) this.kept.set(key, copy(state));
    else this.kept.delete(key);
  }

  remove(accountId: string, enrollmentId: string, lessonId: string): void {
    this.kept.delete(key_of(accountId, enrollmentId, lessonId));
  }

  /** The earliest kept state of the account. */
  first(accountId: string): NoteEditorState | undefined {
    for (const state of this.kept.values()) if (state.accountId === accountId) return copy(state);
    return undefined;
  }

  clear(accountId: string): void {
    for (const [key, state] of this.kept) if (state.accountId === accountId) this.kept.delete(key);
  }
}

/** The one store of the page. */
export const unsavedNotes = new UnsavedNoteStore();
