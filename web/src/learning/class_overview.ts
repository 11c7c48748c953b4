// The class overview's rows, totals, rates, filters and pages.
import type { EnrollmentProgress, EnrollmentRecord, FollowupRecord } from "./learning_records";

export const OVERVIEW_PAGE_SIZE = 10;

export interface OverviewRow {
  enrollment: EnrollmentRecord;
  progress: EnrollmentProgress | undefined;
  pending: number;
}

export interface OverviewTotals {
  registrations: number;
  people: number;
  pendingRegistrations: number;
  notes: { completed: number; total: number };
  actions: { completed: number; total: number };
}

const by_name = new Intl.Collator("zh-CN");

export function buildOverviewRows(
  enrollments: readonly EnrollmentRecord[],
  progress: readonly EnrollmentProgress[],
  followups: readonly FollowupRecord[],
  classId: string,
): { rows: OverviewRow[]; totals: OverviewTotals } {
  const rows = enrollments
    .filter((enrollment) => classId === "" || enrollment.class_id === classId)
    .map((enrollment) => ({
      enrollment,
      progress: progress.find((entry) => entry.enrollmentId === enrollment.id),
      pending: followups.filter((followup) => followup.enrollment_id === enrollment.id && followup.status === "pending")
        .length,
    }))
    .sort(
      (a, b) =>
        b.pending - a.pending ||
        by_name.compare(a.enrollment.student, b.enrollment.student) ||
        a.enrollment.id.localeCompare(b.enrollment.id),
    );
  const totals: OverviewTotals = {
    registrations: rows.length,
    people: new Set(rows.map((row) => row.enrollment.account_id)).size,
    pendingRegistrations: rows.filter((row) => row.pending > 0).length,
    notes: { completed: 0, total: 0 },
    actions: { completed: 0, total: 0 },
  };
  for (const { progress: entry } of rows) {
    if (!entry) continue;
    totals.notes.completed += entry.notes.completed;
    totals.notes.total += entry.notes.expected;
    totals.actions.completed += entry.actions.completed;
    totals.actions.total += entry.actions.total;
  }
  return { rows, totals };
}

function rate(completed: number, total: number, none: string): string {
  // Math.round rounds halves upward for these non-negative figures.
  return total === 0 ? none : Math.round((completed / total) * 100) + "%";
}

export const overviewRate = (completed: number, total: number) => rate(completed, total, "暂无记录");
export const progressRate = (completed: number, total: number) => rate(completed, total, "暂无");

/** The rows matching the search text (student or course) and, when asked, only those pending. */
export function filterOverviewRows(rows: readonly OverviewRow[], search: string, onlyPending: boolean): OverviewRow[] {
  const wanted = search.trim().toLocaleLowerCase();
  return rows.filter(
    (row) =>
      (!onlyPending || row.pending > 0) &&
      (wanted === "" ||
        row.enrollment.student.toLocaleLowerCase().includes(wanted) ||
        row.enrollment.title.toLocaleLowerCase().includes(wanted)),
  );
}

export function pageCount(rowCount: number): number {
  return Math.max(1, Math.ceil(rowCount / OVERVIEW_PAGE_SIZE));
}
