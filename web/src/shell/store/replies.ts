import type { AccountSnapshot, RuntimeStatus, SnapshotAccount } from "../account_records";
import { is_record } from "../../native/reply_guards";

// The service replies that fill the shell's state, checked where they enter: a field of another
// type is left out (or the reply refused when the shell cannot work without it), so a malformed
// reply never reaches a view as a React child or a missing record.

const TEXT_ACCOUNT_UNREADABLE = "账号资料读取失败，请稍后重试。";

/** A task's result as the service stores it. */
export type ResultData = {
  type?: unknown;
  output?: unknown;
  input?: unknown;
  items?: unknown;
  guidance?: unknown;
  [field: string]: unknown;
};

/** A generation task as the service lists it; read leniently: every field may be missing or of
 *  another type. */
export interface TaskRecord {
  id: string;
  account_id?: string;
  module_id?: string;
  profile_id?: string;
  kind?: string;
  status?: string;
  created?: number;
  input?: Record<string, unknown>;
  result?: string;
  printText?: string;
  result_data?: ResultData | null;
  generation_origin?: { mode?: unknown } | null;
  error?: string;
  source_id?: string;
  enrollment_id?: string;
  /** Set by the reader when the service's `result` was there but not text. */
  resultUnreadable?: true;
  [field: string]: unknown;
}

export type TaskList = TaskRecord[];

/** GET /learning; the learning area reads its fields. */
export interface LearningSnapshot {
  [field: string]: unknown;
}

/** GET /management; the management area reads its fields. */
export interface ManagementSnapshot {
  [field: string]: unknown;
}

type Fields = Record<string, unknown>;

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function flag(value: unknown): boolean | undefined {
  return typeof value === "boolean" ? value : undefined;
}

function records_with_id<T extends { id: string }>(value: unknown): T[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.filter((item): item is T => is_record(item) && typeof item.id === "string");
}

/** Keeps only the fields whose value passed; absent ones are not written at all. */
function defined<T extends object>(fields: T): T {
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined)) as T;
}

/** GET /status. Anything but a record reads as an empty status. */
export function read_runtime_status(reply: unknown): RuntimeStatus {
  const fields = is_record(reply) ? reply : {};
  return defined({
    authenticated: flag(fields.authenticated),
    generationMode: text(fields.generationMode),
    model: text(fields.model),
    releaseChannel: text(fields.releaseChannel),
    screenshotRecognition: flag(fields.screenshotRecognition),
    smsRegistrationAvailable: flag(fields.smsRegistrationAvailable),
    smsRegistrationAiConsentVersion:
      typeof fields.smsRegistrationAiConsentVersion === "number" ? fields.smsRegistrationAiConsentVersion : undefined,
    // Checked in full where registration reads it.
    aiNotice: fields.aiNotice,
  });
}

function read_account(value: unknown): SnapshotAccount | null {
  if (!is_record(value) || typeof value.id !== "string" || value.id === "" || typeof value.role !== "string") {
    return null;
  }
  const expires = value.expires;
  return defined({
    id: value.id,
    username: text(value.username) ?? "",
    name: text(value.name),
    role: value.role,
    tier: text(value.tier),
    expires: typeof expires === "number" || expires === null ? expires : undefined,
  });
}

// A notice is shown by its title and keyed by its id; any other entry is left out, so one malformed
// notice never takes the home that lists them.
function is_notice(value: unknown): value is { id: string; title: string } {
  return is_record(value) && typeof value.id === "string" && typeof value.title === "string";
}

/** GET /me. Without a readable account the reply is refused: the shell keeps what it shows. */
export function read_account_snapshot(reply: unknown): AccountSnapshot {
  const account = is_record(reply) ? read_account(reply.account) : null;
  if (!is_record(reply) || account === null) throw new Error(TEXT_ACCOUNT_UNREADABLE);
  const { notices } = reply;
  return {
    ...reply,
    account,
    modules: records_with_id(reply.modules) ?? [],
    profiles: records_with_id(reply.profiles) ?? [],
    ...(notices === undefined ? {} : { notices: Array.isArray(notices) ? notices.filter(is_notice) : [] }),
    newTaskRoute: text(reply.newTaskRoute),
    billingBasis: text(reply.billingBasis),
  };
}

// The polled lists come back with the very entries read before where they did not change (the
// request client keeps them), and a service record is never written after it is read: each entry is
// read once, so an unchanged one stays the same record and the views that show it draw nothing again.
const read_entries = new WeakMap<object, TaskRecord>();
const read_lists = new WeakMap<object, TaskList>();

/** One task record with its id, wherever it enters: a field of another type is left out. A result
 *  that is not text is marked instead, so the result view can say it cannot be shown. */
export function read_task_fields(entry: Fields & { id: string }): TaskRecord {
  let record = read_entries.get(entry);
  if (record === undefined) {
    record = read_fields(entry);
    read_entries.set(entry, record);
  }
  return record;
}

// The entry's own fields in their order, each checked one in its place, then the checked ones it did
// not have; a field without a value is not written. Built in one pass: a list of 50,000 tasks is read
// on its first arrival.
function read_fields(entry: Fields & { id: string }): TaskRecord {
  const { result } = entry;
  const checked: Fields = {
    account_id: text(entry.account_id),
    module_id: text(entry.module_id),
    profile_id: text(entry.profile_id),
    kind: text(entry.kind),
    status: text(entry.status),
    created: typeof entry.created === "number" ? entry.created : undefined,
    input: is_record(entry.input) ? entry.input : undefined,
    result: text(result),
    resultUnreadable: result === undefined || result === null || typeof result === "string" ? undefined : true,
    printText: text(entry.printText),
    result_data: is_record(entry.result_data) ? entry.result_data : undefined,
    generation_origin: is_record(entry.generation_origin) ? entry.generation_origin : undefined,
    error: text(entry.error),
    source_id: text(entry.source_id),
    enrollment_id: text(entry.enrollment_id),
  };
  const record: Fields = {};
  const put = (key: string, value: unknown) => {
    if (value === undefined) return;
    // A field named "__proto__" is a field like any other, as in the service's JSON.
    if (key === "__proto__")
      Object.defineProperty(record, key, { value, enumerable: true, writable: true, configurable: true });
    else record[key] = value;
  };
  for (const key of Object.keys(entry)) put(key, Object.hasOwn(checked, key) ? checked[key] : entry[key]);
  for (const key of Object.keys(checked)) if (!Object.hasOwn(entry, key)) put(key, checked[key]);
  return record as TaskRecord;
}

/** GET /tasks; entries without an id are left out. */
export function read_task_list(reply: unknown): TaskList {
  if (!Array.isArray(reply)) return [];
  let list = read_lists.get(reply);
  if (list === undefined) {
    list = (records_with_id<Fields & { id: string }>(reply) ?? []).map((entry) => read_task_fields(entry));
    read_lists.set(reply, list);
  }
  return list;
}

/** GET /learning and GET /management: a record, or an empty one. */
export function read_snapshot_record(reply: unknown): Fields {
  return is_record(reply) ? reply : {};
}
