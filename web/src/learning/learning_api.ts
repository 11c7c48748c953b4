// The learning programme's service replies, checked where they enter, and its requests.
import type { RequestFunction } from "../native/request_client";
import { is_record } from "../native/reply_guards";

export interface EnrollmentRecord {
  id: string;
  account_id: string;
  class_id: string;
  student: string;
  title: string;
  mode: string;
  starts: number | null;
  expires: number | null;
  display_marker?: string;
  assistant_name?: string;
  assistant_id?: string;
}

export interface LessonRecord {
  id: string;
  class_id: string;
  day: number;
  title: string;
  content: string;
  recommended: string[];
  status: string;
  version: number;
}

export interface NoteRecord {
  id: string;
  enrollment_id: string;
  lesson_id: string;
  content: string;
  bottleneck: string;
  created: number | null;
  version: number;
}

export interface NoteDraftMark {
  enrollment_id: string;
  lesson_id: string;
}

export interface NoteVersion {
  id: string;
  saved_at: number | null;
  content: string;
  bottleneck: string;
}

export interface StudyRecord {
  kind: "note" | "action";
  id: string;
  enrollment_id: string;
  title: string;
  lesson_day?: number;
  content?: string;
  bottleneck?: string;
  updated: number | null;
  versions: NoteVersion[];
  done?: boolean;
  due?: number | null;
  tool_id?: string;
  success_criteria?: string;
  created?: number | null;
}

export interface ActionRecord {
  id: string;
  enrollment_id: string;
  title: string;
  done: boolean;
  due: number | null;
  tool_id: string;
  success_criteria: string;
  source_task_id?: string;
  source_position: number;
}

export interface ArtifactRecord {
  task_id: string;
  enrollment_id: string;
  chapter: string;
  module_id: string;
  result: string;
}

export interface FollowupRecord {
  id: string;
  enrollment_id: string;
  status: string;
  reason: string;
  title: string;
  response: string;
}

export interface FollowupHistoryEntry {
  id: string;
  followup_id: string;
  recorded: number | null;
  status: string;
  title: string;
  response: string;
}

export interface GuidanceRecord {
  id: string;
  followup_id: string;
  enrollment_id: string;
  version: number;
  question: string;
  message: string;
  lesson_id?: string;
  created: number | null;
}

export interface CoachingSessionRecord {
  id: string;
  enrollment_id: string;
  status: string;
  topic: string;
  starts: number;
  duration: number;
  method: string;
  note: string;
  version: number;
}

export interface CoachingEventRecord {
  id: string;
  enrollment_id: string;
  session_id: string;
  created: number | null;
  actor_role: string;
  status: string;
  note: string;
}

export interface EnrollmentProgress {
  enrollmentId: string;
  day: number;
  notes: { completed: number; expected: number };
  actions: { completed: number; total: number };
  tools: { total: number; frequency: Array<{ moduleId: string; count: number }> };
  questions: Array<{ text: string; count: number }>;
}

export interface ClassRecord {
  id: string;
  title: string;
  [key: string]: unknown;
}

/** GET /learning: the whole programme as the signed-in account may see it. */
export interface LearningSnapshot {
  enrollments: EnrollmentRecord[];
  lessons: LessonRecord[];
  notes: NoteRecord[];
  noteDrafts: NoteDraftMark[];
  records: StudyRecord[];
  actions: ActionRecord[];
  artifacts: ArtifactRecord[];
  followups: FollowupRecord[];
  followupHistory: FollowupHistoryEntry[];
  studentGuidance: GuidanceRecord[];
  coachingSessions: CoachingSessionRecord[];
  coachingEvents: CoachingEventRecord[];
  progress: EnrollmentProgress[];
  classes: ClassRecord[];
  /** Read by the lesson editor; kept as delivered. */
  lessonDrafts: unknown[];
}

const TEXT_MALFORMED = "服务返回的学习资料无法识别，请稍后重新加载。";

type Fields = Record<string, unknown>;

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const time = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);
const id_text = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" && Number.isFinite(value) ? String(value) : "";
const optional_text = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

class MalformedReply extends Error {
  constructor() {
    super(TEXT_MALFORMED);
    this.name = "MalformedReply";
  }
}

/** Each entry of a list that can be read; entries without an identifier are left out. A list
 *  that is present but is no list makes the whole reply unreadable. */
function list<T>(value: unknown, read: (entry: Fields) => T | null, required = false): T[] {
  if (value === undefined || value === null) {
    if (required) throw new MalformedReply();
    return [];
  }
  if (!Array.isArray(value)) throw new MalformedReply();
  const out: T[] = [];
  for (const entry of value) {
    if (!is_record(entry)) continue;
    const read_entry = read(entry);
    if (read_entry !== null) out.push(read_entry);
  }
  return out;
}

function with_id<T>(entry: Fields, key: string, build: (id: string) => T): T | null {
  const id = id_text(entry[key]);
  return id === "" ? null : build(id);
}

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

/** A stored draft slot: its version, and its data (null when the slot holds nothing). */
export interface StoredDraft {
  version: number;
  data: unknown;
}

export function readStoredDraft(reply: unknown): StoredDraft {
  if (!is_record(reply) || typeof reply.version !== "number") throw new MalformedReply();
  return { version: reply.version, data: reply.data ?? null };
}

export function readVersionReply(reply: unknown): { version: number } {
  if (!is_record(reply) || typeof reply.version !== "number") throw new MalformedReply();
  return { version: reply.version };
}

export interface InboxSession {
  id: string;
  enrollment_id: string;
  course: string;
  starts: number;
  duration: number;
  status: string;
  topic: string;
}

export interface InboxGuidance {
  id: string;
  enrollment_id: string;
  followup_id: string;
  course: string;
  created: number | null;
  question: string;
}

export interface CourseInboxReply {
  sessions: InboxSession[];
  guidance: InboxGuidance[];
}

/** The reply of GET /learning-inbox; either list may be missing. */
export function readInboxReply(reply: unknown): CourseInboxReply {
  if (!is_record(reply)) throw new MalformedReply();
  return {
    sessions: list(reply.sessions, (e) =>
      with_id<InboxSession>(e, "id", (id) => ({
        id,
        enrollment_id: id_text(e.enrollment_id),
        course: text(e.course),
        starts: count(e.starts),
        duration: count(e.duration),
        status: text(e.status),
        topic: text(e.topic),
      })),
    ),
    guidance: list(reply.guidance, (e) =>
      with_id<InboxGuidance>(e, "id", (id) => ({
        id,
        enrollment_id: id_text(e.enrollment_id),
        followup_id: id_text(e.followup_id),
        course: text(e.course),
        created: time(e.created),
        question: text(e.question),
      })),
    ),
  };
}

export async function fetchLearning(request: RequestFunction): Promise<LearningSnapshot> {
  return readLearningSnapshot(await request("/learning"));
}

export async function fetchInbox(request: RequestFunction): Promise<CourseInboxReply> {
  return readInboxReply(await request("/learning-inbox"));
}
