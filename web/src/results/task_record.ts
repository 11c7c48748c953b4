// A generation task and a tool entry of the account snapshot, as the result pieces read them.
// Service records are read leniently: every field may be missing or of another type.

export type ResultData = {
  type?: unknown;
  output?: unknown;
  input?: unknown;
  items?: unknown;
  guidance?: unknown;
  [field: string]: unknown;
};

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
  [field: string]: unknown;
}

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
