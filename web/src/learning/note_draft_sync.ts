// The note editor's draft on /note-draft.
import type { RequestFunction } from "../native/request_client";
import { DraftSync } from "./draft_sync";
import {
  noteDraftData,
  readNoteDraft,
  restoreNoteDraft,
  sameNoteDraft,
  type NoteDraft,
  type NoteEditorState,
} from "./note_draft";

export function createNoteDraftSync(
  request: RequestFunction,
  initial: NoteEditorState,
  localCopy: boolean,
  onRestore: (state: NoteEditorState) => void,
): DraftSync<NoteEditorState, NoteDraft> {
  return new DraftSync(
    request,
    {
      endpoint: "/note-draft",
      scope: { enrollmentId: initial.enrollmentId, lessonId: initial.lessonId },
      label: "笔记",
      data: noteDraftData,
      same: sameNoteDraft,
      read: readNoteDraft,
      restore: restoreNoteDraft,
    },
    initial,
    localCopy,
    onRestore,
  );
}
