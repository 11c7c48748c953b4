// The page-wide memory of lesson drafts: the kept copy of each lesson a teacher edited and has not
// published or discarded, and the flush of every lesson editor opened, keyed by account, class and
// day. Editors come and go; what they leave here lets the shell save every draft before signing
// out or installing an update, and ask before the page is left with unsaved writing.
import type { LessonDraft } from "./lesson_draft";

export interface LessonEditorEntry {
  /** Saves what is waiting now; fails when the draft cannot be saved. */
  flush: () => Promise<unknown>;
  /** Unsaved changes, a save under way, or a save error. */
  pending: () => boolean;
}

export function lessonDraftKey(accountId: string, classId: string, day: number): string {
  return JSON.stringify([accountId, classId, day]);
}

export interface KeptDraftPlace {
  classId: string;
  day: number;
}

function parse_key(key: string): { accountId: string; classId: string; day: number } | null {
  const parsed: unknown = JSON.parse(key);
  if (!Array.isArray(parsed) || parsed.length !== 3) return null;
  const [accountId, classId, day] = parsed as unknown[];
  return typeof accountId === "string" && typeof classId === "string" && typeof day === "number"
    ? { accountId, classId, day }
    : null;
}

export class LessonDraftStore {
  private copies = new Map<string, LessonDraft>();
  private editors = new Map<string, LessonEditorEntry>();

  copy(key: string): LessonDraft | undefined {
    return this.copies.get(key);
  }

  keep(key: string, draft: LessonDraft): void {
    this.copies.set(key, draft);
  }

  drop(key: string): void {
    this.copies.delete(key);
  }

  /** The editor opened last for a key is the one flushed; its entry outlives the editor. */
  register(key: string, entry: LessonEditorEntry): void {
    this.editors.set(key, entry);
  }

  /** The class and day of every kept copy of the account, in the order they were first kept. */
  keptPlaces(accountId: string): KeptDraftPlace[] {
    const places: KeptDraftPlace[] = [];
    for (const key of this.copies.keys()) {
      const parsed = parse_key(key);
      if (parsed?.accountId === accountId) places.push({ classId: parsed.classId, day: parsed.day });
    }
    return places;
  }

  private kept_editors(accountId: string): LessonEditorEntry[] {
    return [...this.editors]
      .filter(([key]) => this.copies.has(key) && parse_key(key)?.accountId === accountId)
      .map(([, entry]) => entry);
  }

  hasUnsaved(accountId: string): boolean {
    return this.kept_editors(accountId).some((entry) => entry.pending());
  }

  /** Flushes every kept draft of the account in turn; the first failure ends it. */
  async flush(accountId: string): Promise<void> {
    for (const entry of this.kept_editors(accountId)) await entry.flush();
  }

  forget(accountId: string): void {
    for (const key of [...this.copies.keys()]) if (parse_key(key)?.accountId === accountId) this.copies.delete(key);
    for (const key of [...this.editors.keys()]) if (parse_key(key)?.accountId === accountId) this.editors.delete(key);
  }
}

/** The one store of the page. */
export const lessonDrafts = new LessonDraftStore();

/** Whether leaving the page would lose lesson writing of the account. */
export function hasUnsavedLessonDrafts(accountId: string): boolean {
  return lessonDrafts.hasUnsaved(accountId);
}

export function flushLessonDrafts(accountId: string): Promise<void> {
  return lessonDrafts.flush(accountId);
}

export function forgetLessonDrafts(accountId: string): void {
  lessonDrafts.forget(accountId);
}
