// The small rules of the teaching page: who can be chosen, how people and classes are named,
// which enrolments a search shows, and the bodies the forms send.
import { formatBeijingDate } from "../ui/formatting";
import type { EnrollmentRecord } from "../learning/learning_records";
import { format_day } from "../shell";
import type { ManagementAccount } from "../staff/management_api";
import type { TeachingClass } from "./teaching_records";

export const TEXT_UNKNOWN_PERSON = "待核实人员";
export const TEXT_NO_ASSISTANT = "未分配";

/** Accounts of a role that are active, in snapshot order. */
export function activeOfRole(accounts: readonly ManagementAccount[], role: string): ManagementAccount[] {
  return accounts.filter((account) => account.role === role && account.status === "active");
}

/** The name of an account among all accounts, whatever its role or status. */
export function personName(accounts: readonly ManagementAccount[], id: string | undefined): string | undefined {
  if (!id) return undefined;
  return accounts.find((account) => account.id === id)?.name;
}

/** A class's opening date as the class table shows it (Beijing time). */
export function classOpeningDate(teachingClass: TeachingClass): string {
  return formatBeijingDate(teachingClass.starts);
}

/** A class as the enrolment form offers it (the computer's own time zone). */
export function classChoiceLabel(teachingClass: TeachingClass): string {
  return teachingClass.title + " · " + format_day(teachingClass.starts) + "开营";
}

/** The enrolments whose student name followed by the class title holds the trimmed search. */
export function matchingEnrollments(enrollments: readonly EnrollmentRecord[], search: string): EnrollmentRecord[] {
  const wanted = search.trim();
  return enrollments.filter((enrollment) => (enrollment.student + enrollment.title).includes(wanted));
}

/** The small line under an enrolment's class: its start and whose schedule it follows. */
export function enrollmentScheduleLine(enrollment: EnrollmentRecord): string {
  return formatBeijingDate(enrollment.starts) + " · " + (enrollment.mode === "class" ? "班级日程" : "个人日程");
}

/** POST /enroll: the form's texts with the allowance as a number (an empty field gives 0). */
export function enrollBody(values: Record<string, string>) {
  return {
    accountId: values.accountId ?? "",
    assistantId: values.assistantId ?? "",
    classId: values.classId ?? "",
    mode: values.mode ?? "class",
    points: Number(values.points ?? ""),
    reference: values.reference ?? "",
  };
}
