// The business desk's service replies, checked where they enter.
import { RequestError } from "../native/request_error";
import { is_number, is_record, is_text } from "../native/reply_guards";
import { read_code_record, type CodeTerms } from "../entitlements/code_record";

export interface ManagementAccount {
  id: string;
  name: string;
  username: string;
  role: string;
  status: string;
  tier?: string;
  expires?: number | null;
}

export interface ManagementCode extends CodeTerms {
  redeemed_by?: string | null;
}

export interface ManagementSnapshot {
  accounts: ManagementAccount[];
  codes: ManagementCode[];
}

export interface IssuedCode {
  id: string;
  code: string;
}

const TEXT_REPLY_INVALID = "服务返回的管理资料格式无效，请稍后重试。";

function refused_reply(): RequestError {
  return new RequestError(TEXT_REPLY_INVALID, { retryable: true, outcomeUnknown: false });
}

function read_account(value: unknown): ManagementAccount | undefined {
  if (!is_record(value) || !is_text(value.id) || !is_text(value.role) || !is_text(value.status)) return undefined;
  return {
    id: value.id,
    name: is_text(value.name) ? value.name : "",
    username: is_text(value.username) ? value.username : "",
    role: value.role,
    status: value.status,
    tier: is_text(value.tier) ? value.tier : undefined,
    expires: is_number(value.expires) ? value.expires : null,
  };
}

function read_code(value: unknown): ManagementCode | undefined {
  return read_code_record(value, (code) => ({
    redeemed_by: is_text(code.redeemed_by) && code.redeemed_by !== "" ? code.redeemed_by : null,
  }));
}

function read_list<T>(value: unknown, read: (item: unknown) => T | undefined): T[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const items = value.map(read);
  return items.every((item) => item !== undefined) ? (items as T[]) : undefined;
}

/** GET /management; a reply of another form is refused rather than half shown. */
export function read_management_snapshot(reply: unknown): ManagementSnapshot {
  if (!is_record(reply)) throw refused_reply();
  const accounts = read_list(reply.accounts, read_account);
  const codes = reply.codes === undefined ? [] : read_list(reply.codes, read_code);
  if (!accounts || !codes) throw refused_reply();
  return { accounts, codes };
}

/** The reply of POST /codes: the codes of the batch, shown once. */
export function read_issued_codes(reply: unknown): IssuedCode[] {
  const codes = read_list(reply, (item) =>
    is_record(item) && is_text(item.id) && is_text(item.code) ? { id: item.id, code: item.code } : undefined,
  );
  if (!codes) throw refused_reply();
  return codes;
}

export const active_members = (accounts: readonly ManagementAccount[]) =>
  accounts.filter((account) => account.role === "member" && account.status === "active");
