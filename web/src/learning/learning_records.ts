// The learning programme's records as the interface holds them once a reply has been checked.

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
