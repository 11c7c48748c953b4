// The service calls of the direct tools, each reply checked where it enters.
import type { RequestFunction } from "../native/request_client";
import { read_task_record } from "../results/results_api";
import type { TaskRecord } from "../results/task_record";
import type { ToolValues } from "./tool_fields";
import { is_record } from "../native/reply_guards";

const TEXT_DRAFT_UNREADABLE = "草稿内容格式不正确，请稍后重试。";

function is_version(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0;
}

/** The stored draft of one profile and tool. */
export interface ToolDraft {
  input: ToolValues;
  sourceId: string | null;
  version: number;
}

function read_values(value: unknown): ToolValues | undefined {
  if (value === undefined || value === null) return {};
  if (!is_record(value)) return undefined;
  const values: ToolValues = {};
  for (const [name, entry] of Object.entries(value)) {
    if (typeof entry !== "string") return undefined;
    values[name] = entry;
  }
  return values;
}

/** GET /tool-draft: a draft never saved may come as nothing or without fields (version 0). */
export function read_tool_draft(reply: unknown): ToolDraft {
  const fields = reply === null || reply === undefined ? {} : reply;
  if (!is_record(fields)) throw new Error(TEXT_DRAFT_UNREADABLE);
  const input = read_values(fields.input);
  const sourceId = fields.sourceId ?? null;
  const version = fields.version ?? 0;
  if (!input || !(sourceId === null || typeof sourceId === "string") || !is_version(version)) {
    throw new Error(TEXT_DRAFT_UNREADABLE);
  }
  return { input, sourceId, version };
}

export function draft_query(profileId: string, moduleId: string): string {
  return "/tool-draft?" + new URLSearchParams({ profileId, moduleId }).toString();
}

export async function fetch_tool_draft(
  request: RequestFunction,
  profileId: string,
  moduleId: string,
): Promise<ToolDraft> {
  return read_tool_draft(await request(draft_query(profileId, moduleId)));
}

export interface DraftSave {
  profileId: string;
  moduleId: string;
  input: ToolValues;
  sourceId: string | null;
  version: number;
}

/** POST /tool-draft; answers the draft's new version. */
export async function save_tool_draft(request: RequestFunction, body: DraftSave): Promise<number> {
  const reply: unknown = await request("/tool-draft", body);
  if (!is_record(reply) || !is_version(reply.version)) throw new Error(TEXT_DRAFT_UNREADABLE);
  return reply.version;
}

/** The body of a direct-tool task, keys in the order the service reads them. */
export interface ToolTaskBody {
  moduleId: string;
  expectedPoints: number | undefined;
  profileId: string;
  input: Record<string, unknown>;
  kind: "tool" | "revise";
  enrollmentId?: string;
  sourceId?: string;
}

export async function create_tool_task(
  request: RequestFunction,
  body: ToolTaskBody,
  idem: string,
): Promise<TaskRecord> {
  return read_task_record(await request("/tasks", { ...body, idem }));
}
