// What the teaching page reads of the two snapshots the shell keeps, checked where it enters: the
// staff accounts of GET /management, the classes and enrolments of GET /learning.
import type { EnrollmentRecord } from "../learning/learning_records";
import { readLearningSnapshot } from "../learning/learning_snapshot_reply";
import { read_management_snapshot, type ManagementAccount } from "../staff/management_api";

export interface TeachingClass {
  id: string;
  title: string;
  teacher_id: string;
  starts: number | null;
}

export interface TeachingRecords {
  accounts: ManagementAccount[];
  classes: TeachingClass[];
  enrollments: EnrollmentRecord[];
}

function teaching_class(entry: { id: string; title: string; [key: string]: unknown }): TeachingClass {
  const { teacher_id, starts } = entry;
  return {
    id: entry.id,
    title: entry.title,
    teacher_id: typeof teacher_id === "string" ? teacher_id : "",
    starts: typeof starts === "number" && Number.isFinite(starts) ? starts : null,
  };
}

/** Both snapshots read together; throws a readable error when either is malformed. */
export function readTeachingRecords(management: unknown, learning: unknown): TeachingRecords {
  const { accounts } = read_management_snapshot(management);
  const { classes, enrollments } = readLearningSnapshot(learning);
  return { accounts, classes: classes.map(teaching_class), enrollments };
}
