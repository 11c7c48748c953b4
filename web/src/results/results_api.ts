// The result area's service calls, each reply checked where it enters.
import type { RequestFunction } from "../native/request_client";
import type { Enrollment } from "../ui/formatting";
import { read_task_fields } from "../shell";
import { type TaskRecord } from "./task_record";
import { is_record } from "../native/reply_guards";

const TEXT_REPLY_UNREADABLE = "成果记录读取失败，请稍后重试。";
const TEXT_TASK_UNREADABLE = "任务记录格式不正确，请到“我的成果”查看。";

/** A task record as the task pages take it: an object with a non-empty text id, its fields read
 *  as the shell reads every task. */
export function read_task_record(reply: unknown): TaskRecord {
  if (!is_record(reply) || typeof reply.id !== "string" || reply.id === "") throw new Error(TEXT_TASK_UNREADABLE);
  // The reply itself, not a copy: an unchanged poll gives the very reply, and so the same record.
  return read_task_fields(reply as Record<string, unknown> & { id: string });
}

export type HistoryPage = { items: TaskRecord[]; total: number; page: number; pages: number };

export type TaskVersion = {
  id: string;
  number: unknown;
  relation: unknown;
  status: unknown;
  created: unknown;
  parent_id?: string;
  parent_number?: unknown;
};
export type VersionPage = { items: TaskVersion[]; total: number; page: number; pages: number };

function count(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

function with_ids<T extends { id: string }>(value: unknown): T[] {
  if (!Array.isArray(value)) throw new Error(TEXT_REPLY_UNREADABLE);
  return value.filter((item): item is T => is_record(item) && typeof item.id === "string" && item.id !== "");
}

function read_page<T extends { id: string }>(
  reply: unknown,
): { items: T[]; total: number; page: number; pages: number } {
  if (!is_record(reply)) throw new Error(TEXT_REPLY_UNREADABLE);
  return {
    items: with_ids<T>(reply.items),
    total: count(reply.total, 0),
    page: count(reply.page, 1),
    pages: count(reply.pages, 1),
  };
}

export function task_path(taskId: string): string {
  return "/task?id=" + encodeURIComponent(taskId);
}

export async function fetch_task(request: RequestFunction, taskId: string): Promise<TaskRecord> {
  return read_task_record(await request(task_path(taskId)));
}

export type HistoryQuery = { query: string; status: string; page: number };

export async function fetch_history(
  request: RequestFunction,
  { query, status, page }: HistoryQuery,
): Promise<HistoryPage> {
  const search = new URLSearchParams({ query, status, page: String(page) });
  const history = read_page<Record<string, unknown> & { id: string }>(await request("/history?" + search.toString()));
  // An entry opens as the current task, so it is read as one.
  return { ...history, items: history.items.map(read_task_fields) };
}

export async function fetch_versions(request: RequestFunction, taskId: string, page: number): Promise<VersionPage> {
  const search = new URLSearchParams({ id: taskId, page: String(page) });
  return read_page<TaskVersion>(await request("/task-versions?" + search.toString()));
}

export async function fetch_enrollments(request: RequestFunction): Promise<Enrollment[]> {
  const reply = await request("/learning");
  const list = is_record(reply) ? reply.enrollments : undefined;
  return Array.isArray(list) ? with_ids<Enrollment>(list) : [];
}

/** The retry of a failed task, looked up through the failed task's own record. */
export async function find_retry_record(request: RequestFunction, taskId: string): Promise<TaskRecord | undefined> {
  const failed = await fetch_task(request, taskId);
  const retry = is_record(failed.retry) ? failed.retry.id : undefined;
  return typeof retry === "string" && retry !== "" ? fetch_task(request, retry) : undefined;
}
