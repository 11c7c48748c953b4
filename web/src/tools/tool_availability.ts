// Which tools a member sees, which can be opened and submitted, and the recent results of home.
import type { TaskRecord, ToolRecord } from "../results/task_record";

export interface ToolAvailability {
  canOpen: boolean;
  canSubmit: boolean;
  reason: string | undefined;
}

const TEXT_PAUSED = "已暂停";
const TEXT_NOT_GRANTED = "当前账号未开通";

export function tool_availability(tool: ToolRecord): ToolAvailability {
  const generation = tool.generation ?? undefined;
  const canOpen = tool.enabled !== false && generation?.available !== false;
  const canSubmit = canOpen && tool.allowed !== false;
  let reason: string | undefined;
  if (generation?.available === false) reason = generation.reason;
  else if (tool.enabled === false) reason = TEXT_PAUSED;
  else if (tool.allowed === false) reason = TEXT_NOT_GRANTED;
  return { canOpen, canSubmit, reason };
}

/** The account's tools in their order; the trial tools only for the trial plan. */
export function shown_tools<T extends ToolRecord>(modules: readonly T[] | undefined, tier: string | undefined): T[] {
  return (modules ?? []).filter((tool) => tier === "trial" || !tool.id.startsWith("T"));
}

/** The first four completed tasks of the task list, in its order. */
export function recent_results(tasks: readonly TaskRecord[]): TaskRecord[] {
  return tasks.filter((task) => task.status === "completed").slice(0, 4);
}
