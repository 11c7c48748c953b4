// The "continue" shortcuts of the lesson preparation: the drafts the service keeps for the
// teacher, then the copies kept on this page, each class and day once, for listed classes only.
import type { ClassRecord } from "../learning/learning_records";
import type { KeptDraftPlace } from "./lesson_draft_store";

export interface DraftShortcut {
  classId: string;
  classTitle: string;
  day: number;
}

/** The class and day of a `lessonDrafts` entry of the learning snapshot; null when unreadable. */
function service_place(entry: unknown): KeptDraftPlace | null {
  if (typeof entry !== "object" || entry === null) return null;
  const { class_id, day } = entry as Record<string, unknown>;
  const classId = typeof class_id === "number" ? String(class_id) : class_id;
  const number = typeof day === "string" ? Number(day) : day;
  return typeof classId === "string" && typeof number === "number" && Number.isInteger(number)
    ? { classId, day: number }
    : null;
}

export function draftShortcuts(
  classes: readonly ClassRecord[],
  serviceDrafts: readonly unknown[],
  kept: readonly KeptDraftPlace[],
): DraftShortcut[] {
  const seen = new Set<string>();
  const shortcuts: DraftShortcut[] = [];
  const places = [...serviceDrafts.map(service_place), ...kept];
  for (const place of places) {
    if (place === null) continue;
    const listed = classes.find((entry) => entry.id === place.classId);
    const mark = JSON.stringify([place.classId, place.day]);
    if (!listed || seen.has(mark)) continue;
    seen.add(mark);
    shortcuts.push({ classId: place.classId, classTitle: listed.title, day: place.day });
  }
  return shortcuts;
}
