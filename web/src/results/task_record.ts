// A tool entry of the account snapshot, as the result pieces read it.
// Service records are read leniently: every field may be missing or of another type.
import type { TaskRecord } from "../shell";

// The task record is the shell's (it keeps the account's task list); the result pieces read it here.
export type { ResultData, TaskRecord } from "../shell";

export interface ToolRecord {
  id: string;
  name?: string;
  description?: string;
  points?: number;
  allowed?: boolean;
  enabled?: boolean;
  generation?: { available?: boolean; reason?: string } | null;
  fields?: unknown[];
  group?: string;
  [field: string]: unknown;
}

/** A prefill handed to the next tool: field name to text. */
export type ToolPrefill = Record<string, string>;

/** The hand-off entry of the result view: opens a tool with values taken from a result. */
export type ContinueToTool = (tool: ToolRecord, prefill: ToolPrefill, source: TaskRecord) => unknown;

export function is_filled_text(value: unknown): value is string {
  return typeof value === "string" && value.trim() !== "";
}

export function find_tool(modules: readonly ToolRecord[], id: string | undefined): ToolRecord | undefined {
  return id === undefined ? undefined : modules.find((tool) => tool.id === id);
}

// A tool the member may open now: granted, switched on, and its generation not marked unavailable.
export function tool_usable(tool: ToolRecord | undefined): tool is ToolRecord {
  return tool !== undefined && tool.allowed === true && tool.enabled === true && tool.generation?.available !== false;
}

export function origin_mode(task: TaskRecord): unknown {
  return task.generation_origin?.mode;
}
