// Small rules of the learning page: the enrolment selection, tool names, the tools an
// action may name, and an action's state.
import type { ActionRecord, EnrollmentRecord, LearningSnapshot } from "./learning_records";

export interface ToolEntry {
  id: string;
  name?: string;
  allowed?: unknown;
  enabled?: unknown;
  generation?: unknown;
}

/** The enrolment with the selected id, else the first one; the stored id is left as it is. */
export function selectedEnrollment(snapshot: LearningSnapshot, selectedId: string): EnrollmentRecord | undefined {
  return snapshot.enrollments.find((enrollment) => enrollment.id === selectedId) ?? snapshot.enrollments[0];
}

/** A tool's name among the account's tools; the id itself when it is not there. */
export function toolName(tools: readonly ToolEntry[], toolId: string): string {
  return tools.find((tool) => tool.id === toolId)?.name || toolId;
}

export function hasTool(tools: readonly ToolEntry[], toolId: string): boolean {
  return tools.some((tool) => tool.id === toolId);
}

/** The tools a new action may name: visible to the tier, allowed, enabled and available. */
export function offeredTools(tools: readonly ToolEntry[], tier: string | undefined): ToolEntry[] {
  return tools.filter((tool) => {
    if (tier !== "trial" && tool.id.startsWith("T")) return false;
    const generation = tool.generation as { available?: unknown } | null | undefined;
    return tool.allowed === true && tool.enabled === true && generation?.available !== false;
  });
}

export function actionStateText(action: Pick<ActionRecord, "done" | "due">, now: number): string {
  if (action.done) return "已完成";
  return action.due !== null && action.due < now ? "已过截止时间 · 待完成" : "待完成";
}

export function actionToolLine(
  action: Pick<ActionRecord, "tool_id" | "success_criteria">,
  tools: readonly ToolEntry[],
) {
  if (action.tool_id) return "使用工具：" + toolName(tools, action.tool_id);
  return action.success_criteria
    ? "无需使用软件工具，按完成标准操作即可。"
    : "无需使用软件工具，完成这条行动后勾选打卡。";
}
