// A teacher's draft of one lesson, and how it is compared, stored and restored.
import type { LessonRecord } from "../learning/learning_records";

export interface LessonDraft {
  title: string;
  content: string;
  /** Tool ids in the order they were ticked. */
  recommended: string[];
  /** The version of the lesson this draft started from or was last compared with; 0 without one. */
  lessonVersion: number;
}

export function lessonToDraft(lesson: LessonRecord | undefined): LessonDraft {
  if (!lesson) return { title: "", content: "", recommended: [], lessonVersion: 0 };
  return {
    title: lesson.title,
    content: lesson.content,
    recommended: [...lesson.recommended],
    lessonVersion: lesson.version,
  };
}

export function sameLessonDraft(a: LessonDraft, b: LessonDraft): boolean {
  return (
    a.title === b.title &&
    a.content === b.content &&
    a.lessonVersion === b.lessonVersion &&
    a.recommended.length === b.recommended.length &&
    a.recommended.every((tool, index) => tool === b.recommended[index])
  );
}

/** A stored lesson draft, or null when the slot holds none or something else. */
export function readLessonDraft(stored: unknown): LessonDraft | null {
  if (typeof stored !== "object" || stored === null) return null;
  const { title, content, recommended, lessonVersion } = stored as Record<string, unknown>;
  if (typeof title !== "string" || typeof content !== "string" || typeof lessonVersion !== "number") return null;
  if (!Array.isArray(recommended) || !recommended.every((tool) => typeof tool === "string")) return null;
  return { title, content, recommended: [...(recommended as string[])], lessonVersion };
}

/** Ticking appends a tool, unticking removes it. */
export function toggleRecommended(draft: LessonDraft, toolId: string, ticked: boolean): LessonDraft {
  const rest = draft.recommended.filter((tool) => tool !== toolId);
  return { ...draft, recommended: ticked ? [...rest, toolId] : rest };
}

/** Only whole days 1 to 21 are taken from the day field. */
export function readLessonDay(text: string): number | null {
  if (!/^\d+$/.test(text.trim())) return null;
  const day = Number(text);
  return day >= 1 && day <= 21 ? day : null;
}
