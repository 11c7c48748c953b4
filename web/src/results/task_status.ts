// Status words of a task and the labels the result page, the history and the version list show.
import { catalogue_name } from "../workflow/catalogue/tool_catalogue";
import { WorkflowStateLabels } from "../workflow/api/labels";
import { find_capability, is_capability_id } from "../workflow/catalogue/capabilities";
import { find_tool, type TaskRecord, type ToolRecord } from "./task_record";
import { is_record } from "../native/reply_guards";

const IN_PROGRESS = new Set(["queued", "running", "checking"]);

export function is_in_progress(status: unknown): boolean {
  return typeof status === "string" && IN_PROGRESS.has(status);
}

/** The result page's status tag; an unknown status has none. */
export const RESULT_STATUS_LABELS: Readonly<Record<string, string>> = {
  queued: "排队中",
  running: "正在生成",
  checking: "检查中",
  completed: "已完成",
  failed: "原任务未完成",
  cancelled: "已取消",
};

/** The history's entry tags and status filter, in filter order. */
export const HISTORY_STATUS_LABELS: Readonly<Record<string, string>> = {
  queued: "排队中",
  running: "正在生成",
  checking: "检查中",
  completed: "已完成",
  failed: "未完成",
  cancelled: "已取消",
};

function label_of(table: Readonly<Record<string, string>>, key: unknown): string {
  return typeof key === "string" && Object.hasOwn(table, key) ? table[key] : "";
}

export function result_status_label(status: unknown): string {
  return label_of(RESULT_STATUS_LABELS, status);
}

/** The version list shows an unknown status as its raw word. */
export function version_status_label(status: unknown): string {
  return label_of(HISTORY_STATUS_LABELS, status) || (typeof status === "string" ? status : "");
}

function workflow_part(entry: TaskRecord): Record<string, unknown> {
  return is_record(entry.r1) ? entry.r1 : {};
}

export function history_entry_title(entry: TaskRecord, modules: readonly ToolRecord[]): string {
  if (entry.kind === "r1") {
    const id = is_capability_id(entry.module_id) ? entry.module_id : workflow_part(entry).toolId;
    return (is_capability_id(id) && find_capability(id)?.name) || "新内容成果";
  }
  const id = entry.module_id;
  return find_tool(modules, id)?.name || (id ? catalogue_name(id) : undefined) || "成果";
}

// The history names a step awaiting review in its own word; every other state reads as in the
// guided workflow.
const HISTORY_WORKFLOW_STATE_LABELS: Readonly<Record<string, string>> = {
  ...WorkflowStateLabels,
  needs_review: "待复核",
};

export function history_entry_status(entry: TaskRecord): string {
  if (entry.kind !== "r1") return label_of(HISTORY_STATUS_LABELS, entry.status);
  if (entry.status === "failed") return "本步骤未完成";
  if (entry.status === "cancelled") return "本步骤已取消";
  return label_of(HISTORY_WORKFLOW_STATE_LABELS, workflow_part(entry).state) || "流程状态待确认";
}

export function history_entry_failed(entry: TaskRecord): boolean {
  return entry.status === "failed" || (entry.kind === "r1" && workflow_part(entry).state === "failed");
}
