// The lesson editor's draft on /lesson-draft.
import { DraftSync } from "../learning/draft_sync";
import type { LessonRecord } from "../learning/learning_records";
import type { RequestFunction } from "../native/request_client";
import { lessonToDraft, readLessonDraft, sameLessonDraft, type LessonDraft } from "./lesson_draft";

export function createLessonDraftSync(
  request: RequestFunction,
  place: { classId: string; day: number; lesson: LessonRecord | undefined },
  initial: LessonDraft,
  localCopy: boolean,
  onRestore: (draft: LessonDraft) => void,
): DraftSync<LessonDraft, LessonDraft> {
  return new DraftSync(
    request,
    {
      endpoint: "/lesson-draft",
      scope: { classId: place.classId, day: String(place.day) },
      label: "课程",
      data: (draft) => draft,
      same: sameLessonDraft,
      read: readLessonDraft,
      // Nothing stored: the current lesson as it stands.
      restore: (_current, stored) => stored ?? lessonToDraft(place.lesson),
    },
    initial,
    localCopy,
    onRestore,
  );
}
