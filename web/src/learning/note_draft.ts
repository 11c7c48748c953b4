// The note editor's state and the note draft it keeps on the service.
import type { NoteRecord } from "./learning_records";
import { is_text } from "../native/reply_guards";

export interface NoteBaseline {
  content: string;
  bottleneck: string;
  version: number;
}

export interface NoteEditorState {
  accountId: string;
  enrollmentId: string;
  lessonId: string;
  content: string;
  bottleneck: string;
  /** The saved note the writing started from (or was last compared with). */
  baseline: NoteBaseline;
}

export interface NoteDraft {
  content: string;
  bottleneck: string;
  baseline: NoteBaseline;
}

export function newNoteEditorState(
  accountId: string,
  enrollmentId: string,
  lessonId: string,
  saved: NoteRecord | null,
): NoteEditorState {
  const baseline = saved
    ? { content: saved.content, bottleneck: saved.bottleneck, version: saved.version }
    : { content: "", bottleneck: "", version: 0 };
  return { accountId, enrollmentId, lessonId, content: baseline.content, bottleneck: baseline.bottleneck, baseline };
}

export function isNoteChanged(state: NoteEditorState): boolean {
  return state.content !== state.baseline.content || state.bottleneck !== state.baseline.bottleneck;
}

export function noteDraftData(state: NoteEditorState): NoteDraft {
  return { content: state.content, bottleneck: state.bottleneck, baseline: { ...state.baseline } };
}

export function sameNoteDraft(a: NoteDraft | null, b: NoteDraft | null): boolean {
  return (
    a !== null &&
    b !== null &&
    a.content === b.content &&
    a.bottleneck === b.bottleneck &&
    a.baseline.content === b.baseline.content &&
    a.baseline.bottleneck === b.baseline.bottleneck &&
    a.baseline.version === b.baseline.version
  );
}

/** A stored note draft, or null when the slot holds none or something else. */
export function readNoteDraft(stored: unknown): NoteDraft | null {
  if (typeof stored !== "object" || stored === null) return null;
  const { content, bottleneck, baseline } = stored as Record<string, unknown>;
  if (!is_text(content) || !is_text(bottleneck) || typeof baseline !== "object" || baseline === null) return null;
  const base = baseline as Record<string, unknown>;
  if (!is_text(base.content) || !is_text(base.bottleneck) || typeof base.version !== "number") return null;
  return {
    content,
    bottleneck,
    baseline: { content: base.content, bottleneck: base.bottleneck, version: base.version },
  };
}

export function restoreNoteDraft(current: NoteEditorState, stored: NoteDraft | null): NoteEditorState {
  if (stored === null)
    return { ...current, content: current.baseline.content, bottleneck: current.baseline.bottleneck };
  return { ...current, content: stored.content, bottleneck: stored.bottleneck, baseline: { ...stored.baseline } };
}

const TEXT_DRAFT_NOT_COUNTED = "草稿不计入学习记录，仍需点击“保存笔记”。";

// A sentence's closing mark, possibly followed by closing quotes and brackets and white space. An
// ellipsis does not close: the editor's own statuses end in one and are followed by a full stop.
const ENDS_IN_CLOSING_MARK = /[。｡．.！!？?][”’"'」』）)】］\]〉》〕｝}\s]*$/u;

/** The note editor's status line: the draft's status, a full stop, then the reminder. A status
 *  that ends in the service's message may bring its own closing mark, and then gets no full stop. */
export function noteStatusLine(status: string): string {
  return (ENDS_IN_CLOSING_MARK.test(status) ? status : status + "。") + TEXT_DRAFT_NOT_COUNTED;
}
