// The staff page's records, labels and rules: staff members with their links, invitations and
// their states, and the replies of the invitation requests, checked where they enter.
import { RequestError } from "../native/request_error";
import { is_record } from "../native/reply_guards";

export const staffRoleLabels: Readonly<Record<string, string>> = {
  operations: "总部运营",
  agent: "代理",
  teacher: "讲师",
  assistant: "助教",
};

/** The roles an invitation may grant, in table order; agents are brought in elsewhere. */
export const INVITABLE_ROLES = ["operations", "teacher", "assistant"] as const;

export const inviteStateLabels: Readonly<Record<string, string>> = {
  pending: "待使用",
  used: "已开通账号",
  revoked: "已撤销",
  expired: "已过期",
};

export interface StaffMember {
  id: string;
  name: string;
  username: string;
  role: string;
  status: string;
  class_count: number;
  enrollment_count: number;
}

export interface StaffInvite {
  id: string;
  role: string;
  created: number | null;
  status: string;
}

export interface CreatedInvite {
  role: string;
  token: string;
  expires: number | null;
}

const TEXT_REPLY_INVALID = "服务返回的工作人员资料格式无效，请稍后重试。";

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const time = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);

function refused(): RequestError {
  return new RequestError(TEXT_REPLY_INVALID, { retryable: true, outcomeUnknown: false });
}

function list<T>(reply: unknown, read: (entry: Record<string, unknown>) => T): T[] {
  if (!Array.isArray(reply)) throw refused();
  return reply.filter((entry) => is_record(entry) && typeof entry.id === "string" && entry.id !== "").map(read);
}

/** GET /staff */
export function readStaffMembers(reply: unknown): StaffMember[] {
  return list(reply, (entry) => ({
    id: entry.id as string,
    name: text(entry.name),
    username: text(entry.username),
    role: text(entry.role),
    status: text(entry.status),
    class_count: count(entry.class_count),
    enrollment_count: count(entry.enrollment_count),
  }));
}

/** GET /staff-invites */
export function readStaffInvites(reply: unknown): StaffInvite[] {
  return list(reply, (entry) => ({
    id: entry.id as string,
    role: text(entry.role),
    created: time(entry.created),
    status: text(entry.status),
  }));
}

/** POST /staff-invites: the code is shown only from this reply. */
export function readCreatedInvite(reply: unknown): CreatedInvite {
  if (!is_record(reply) || typeof reply.token !== "string" || reply.token === "") throw refused();
  return { role: text(reply.role), token: reply.token, expires: time(reply.expires) };
}

export const roleLabel = (role: string): string =>
  Object.hasOwn(staffRoleLabels, role) ? staffRoleLabels[role] : role;
export const inviteStateLabel = (state: string): string =>
  Object.hasOwn(inviteStateLabels, state) ? inviteStateLabels[state] : state;

/** The people whose name, a space and user name hold the trimmed search. */
export function matchingStaff(members: readonly StaffMember[], search: string): StaffMember[] {
  const wanted = search.trim();
  return members.filter((member) => (member.name + " " + member.username).includes(wanted));
}

/** "关联 N 个班级、M 份报名", only for a person with a link. */
export function staffLinkLine(member: StaffMember): string | null {
  if (member.class_count <= 0 && member.enrollment_count <= 0) return null;
  return "关联 " + member.class_count + " 个班级、" + member.enrollment_count + " 份报名";
}

/** The status a review asks for: an active account is stopped, any other is restarted. */
export function nextStaffStatus(status: string): "inactive" | "active" {
  return status === "active" ? "inactive" : "active";
}
