// GET /learning: the reply checked into a snapshot, and the read that asks for it.
import type { RequestFunction } from "../native/request_client";
import { is_record } from "../native/reply_guards";
import type {
  ActionRecord,
  ArtifactRecord,
  ClassRecord,
  CoachingEventRecord,
  CoachingSessionRecord,
  EnrollmentProgress,
  EnrollmentRecord,
  FollowupHistoryEntry,
  FollowupRecord,
  GuidanceRecord,
  LearningSnapshot,
  LessonRecord,
  NoteDraftMark,
  NoteRecord,
  NoteVersion,
  StudyRecord,
} from "./learning_records";
import {
  count,
  id_text,
  list,
  MalformedReply,
  optional_text,
  text,
  time,
  with_id,
  type Fields,
} from "./learning_reply_fields";

const read_enrollment = (e: Fields) =>
  with_id<EnrollmentRecord>(e, "id", (id) => ({
    id,
    account_id: id_text(e.account_id),
    class_id: id_text(e.class_id),
    student: text(e.student),
    title: text(e.title),
    mode: text(e.mode),
    starts: time(e.starts),
    expires: time(e.expires),
    display_marker: optional_text(e.display_marker),
    assistant_name: optional_text(e.assistant_name),
    assistant_id: optional_text(e.assistant_id),
  }));

const read_lesson = (e: Fields) =>
  with_id<LessonRecord>(e, "id", (id) => ({
    id,
    class_id: id_text(e.class_id),
    day: count(e.day),
    title: text(e.title),
    content: text(e.content),
    recommended: Array.isArray(e.recommended)
      ? e.recommended.filter((tool): tool is string => typeof tool === "string")
      : [],
    status: text(e.status),
    version: count(e.version),
  }));

const read_note = (e: Fields) =>
  with_id<NoteRecord>(e, "id", (id) => ({
    id,
    enrollment_id: id_text(e.enrollment_id),
    lesson_id: id_text(e.lesson_id),
    content: text(e.content),
    bottleneck: text(e.bottleneck),
    created: time(e.created),
    version: count(e.version),
  }));

const read_draft_mark = (e: Fields): NoteDraftMark | null => {
  const enrollment_id = id_text(e.enrollment_id);
  const lesson_id = id_text(e.lesson_id);
  return enrollment_id && lesson_id ? { enrollment_id, lesson_id } : null;
};

const read_version = (e: Fields) =>
  with_id<NoteVersion>(e, "id", (id) => ({
    id,
    saved_at: time(e.saved_at),
    content: text(e.content),
    bottleneck: text(e.bottleneck),
  }));

const read_study_record = (e: Fields): StudyRecord | null => {
  if (e.kind !== "note" && e.kind !== "action") return null;
  const kind = e.kind;
  return with_id<StudyRecord>(e, "id", (id) => ({
    kind,
    id,
    enrollment_id: id_text(e.enrollment_id),
    title: text(e.title),
    lesson_day: count(e.lesson_day),
    content: text(e.content),
    bottleneck: text(e.bottleneck),
    updated: time(e.updated),
    versions: list(e.versions, read_version),
    done: e.done === true,
    due: time(e.due),
    tool_id: text(e.tool_id),
    success_criteria: text(e.success_criteria),
    created: time(e.created),
  }));
};

const read_action = (e: Fields) =>
  with_id<ActionRecord>(e, "id", (id) => ({
    id,
    enrollment_id: id_text(e.enrollment_id),
    title: text(e.title),
    done: e.done === true,
    due: time(e.due),
    tool_id: text(e.tool_id),
    success_criteria: text(e.success_criteria),
    source_task_id: optional_text(e.source_task_id) || undefined,
    source_position: count(e.source_position),
  }));

const read_artifact = (e: Fields) =>
  with_id<ArtifactRecord>(e, "task_id", (task_id) => ({
    task_id,
    enrollment_id: id_text(e.enrollment_id),
    chapter: text(e.chapter),
    module_id: text(e.module_id),
    result: text(e.result),
  }));

const read_followup = (e: Fields) =>
  with_id<FollowupRecord>(e, "id", (id) => ({
    id,
    enrollment_id: id_text(e.enrollment_id),
    status: text(e.status),
    reason: text(e.reason),
    title: text(e.title),
    response: text(e.response),
  }));

const read_followup_history = (e: Fields) =>
  with_id<FollowupHistoryEntry>(e, "id", (id) => ({
    id,
    followup_id: id_text(e.followup_id),
    recorded: time(e.recorded),
    status: text(e.status),
    title: text(e.title),
    response: text(e.response),
  }));

const read_guidance = (e: Fields) =>
  with_id<GuidanceRecord>(e, "id", (id) => ({
    id,
    followup_id: id_text(e.followup_id),
    enrollment_id: id_text(e.enrollment_id),
    version: count(e.version),
    question: text(e.question),
    message: text(e.message),
    lesson_id: id_text(e.lesson_id) || undefined,
    created: time(e.created),
  }));

const read_session = (e: Fields) =>
  with_id<CoachingSessionRecord>(e, "id", (id) => ({
    id,
    enrollment_id: id_text(e.enrollment_id),
    status: text(e.status),
    topic: text(e.topic),
    starts: count(e.starts),
    duration: count(e.duration),
    method: text(e.method),
    note: text(e.note),
    version: count(e.version),
  }));

const read_event = (e: Fields) =>
  with_id<CoachingEventRecord>(e, "id", (id) => ({
    id,
    enrollment_id: id_text(e.enrollment_id),
    session_id: id_text(e.session_id),
    created: time(e.created),
    actor_role: text(e.actor_role),
    status: text(e.status),
    note: text(e.note),
  }));

function pair(value: unknown, second: "expected" | "total"): { completed: number; [key: string]: number } {
  const fields = is_record(value) ? value : {};
  return { completed: count(fields.completed), [second]: count(fields[second]) };
}

const read_progress = (e: Fields): EnrollmentProgress | null => {
  const enrollmentId = id_text(e.enrollmentId);
  if (enrollmentId === "") return null;
  const tools = is_record(e.tools) ? e.tools : {};
  return {
    enrollmentId,
    day: count(e.day),
    notes: pair(e.notes, "expected") as EnrollmentProgress["notes"],
    actions: pair(e.actions, "total") as EnrollmentProgress["actions"],
    tools: {
      total: count(tools.total),
      frequency: list(tools.frequency, (f) => ({ moduleId: text(f.moduleId), count: count(f.count) })),
    },
    questions: list(e.questions, (q) => ({ text: text(q.text), count: count(q.count) })),
  };
};

const read_class = (e: Fields) => with_id<ClassRecord>(e, "id", (id) => ({ ...e, id, title: text(e.title) }));

/** The reply of GET /learning; throws a readable error when it is no snapshot. */
export function readLearningSnapshot(reply: unknown): LearningSnapshot {
  if (!is_record(reply)) throw new MalformedReply();
  return {
    enrollments: list(reply.enrollments, read_enrollment, true),
    lessons: list(reply.lessons, read_lesson),
    notes: list(reply.notes, read_note),
    noteDrafts: list(reply.noteDrafts, read_draft_mark),
    records: list(reply.records, read_study_record),
    actions: list(reply.actions, read_action),
    artifacts: list(reply.artifacts, read_artifact),
    followups: list(reply.followups, read_followup),
    followupHistory: list(reply.followupHistory, read_followup_history),
    studentGuidance: list(reply.studentGuidance, read_guidance),
    coachingSessions: list(reply.coachingSessions, read_session),
    coachingEvents: list(reply.coachingEvents, read_event),
    progress: list(reply.progress, read_progress),
    classes: list(reply.classes, read_class),
    lessonDrafts: Array.isArray(reply.lessonDrafts) ? reply.lessonDrafts : [],
  };
}

export async function fetchLearning(request: RequestFunction): Promise<LearningSnapshot> {
  return readLearningSnapshot(await request("/learning"));
}
