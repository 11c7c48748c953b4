// Which controls a workflow record offers, and the bodies of its actions: pure rules, so the
// view shows exactly what `allowedActions` and the state allow.
import { COST_BILLING_BASIS, WorkflowStateLabels } from "../api/labels";
import type { WorkflowActionBody } from "../api/workflow_api";
import type { WorkflowRecord, WorkflowStep } from "../api/records";
import type { GuidedTaskBody } from "../form/task_body";
import { continue_action_label } from "../steps/step_rules";

export interface ActionButton {
  action: "continue" | "resume";
  label: string;
}

const SUPPLEMENT_STATES = new Set(["needs_input", "needs_review"]);

/** The primary buttons of the action row, in `allowedActions` order. */
export function primary_actions(workflow: WorkflowRecord): ActionButton[] {
  return workflow.allowedActions.flatMap((action): ActionButton[] => {
    if (action === "resume") return [{ action, label: "恢复原任务" }];
    if (action === "continue" && !SUPPLEMENT_STATES.has(workflow.state)) {
      return [{ action, label: continue_action_label(workflow) }];
    }
    return [];
  });
}

/** Whether the step supplement takes the continue button's place. */
export function shows_supplement(workflow: WorkflowRecord): boolean {
  return (
    SUPPLEMENT_STATES.has(workflow.state) && workflow.allowedActions.includes("continue") && workflow.steps.length > 0
  );
}

export function is_cost_billed(workflow: Pick<WorkflowRecord, "billingBasis">): boolean {
  return workflow.billingBasis === COST_BILLING_BASIS;
}

export function status_text(workflow: WorkflowRecord): string {
  if (workflow.state === "completed" && (workflow.mode === "workflow" || workflow.mode === "weekly"))
    return "整套已完成";
  return WorkflowStateLabels[workflow.state] ?? "正在核对状态";
}

export function settlement_text(workflow: WorkflowRecord): string {
  if (is_cost_billed(workflow)) return "按实际模型用量结算；内容核对与费用结算分别记录。";
  const settlement = workflow.settlement;
  if (!settlement) return "计次状态尚未确认";
  if (settlement.kind === "none") return "本任务不扣完整流程次数";
  if (settlement.state === "reserved") return "额度已预留，尚未结算";
  if (settlement.state === "released") return "原预留已释放";
  return `已结算 ${settlement.units ?? 0} 次`;
}

/** An action's body, fixed once with the shown record's `expectedVersion` and a fresh `idem`. */
export function action_body(
  workflow: WorkflowRecord,
  fields: { action: string } & Record<string, unknown>,
): WorkflowActionBody {
  return { ...fields, id: workflow.id, expectedVersion: workflow.expectedVersion, idem: crypto.randomUUID() };
}

/** The last step that is completed and has an output: only it offers choices. */
export function choosing_step(workflow: WorkflowRecord): WorkflowStep | undefined {
  return workflow.steps.findLast((step) => step.status === "completed" && step.output !== undefined);
}

/** The publishing day number of a day panel: from the step key "day:<n>", else the position. */
export function day_number(step_key: string, position: number): number {
  const match = /^day:(\d+)/.exec(step_key);
  return 1 + (match ? Number(match[1]) : position);
}

/** A rewrite of one step's result as a new task. */
export function rewrite_body(workflow: WorkflowRecord, step: WorkflowStep, instruction: string): GuidedTaskBody {
  const body: GuidedTaskBody = {
    route: "prompt-r1",
    toolId: step.toolId,
    profileId: workflow.profileId,
    platformAccountId: workflow.platformAccountId,
    mode: "rewrite",
    input: { instruction },
    parameters: {},
    sourceTaskId: step.taskId,
    idem: crypto.randomUUID(),
  };
  if (is_cost_billed(workflow)) {
    body.targetPlatform = workflow.targetPlatform;
    body.businessProfileExpectedVersion = workflow.profileVersion;
  }
  return body;
}
