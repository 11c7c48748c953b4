// The rules the step panels share: when positioning candidates may be offered, the continue
// button's wording, what a supplement may hold and send, and the review confirmation.
import { capability_fields } from "../fields/metadata";
import { record_value, type FormValues } from "../fields/values";
import { build_metrics_value, check_matrix_accounts, parse_non_negative, SOURCE_MAX_LENGTH } from "../form/value_rules";
import type { ReviewConfirmation, StepOutput, WorkflowRecord } from "../api/records";

type WorkflowFacts = Pick<WorkflowRecord, "mode" | "state" | "settlement" | "steps">;

export function can_confirm_positioning(workflow: WorkflowFacts, step: { output?: StepOutput }): boolean {
  if (step.output?.status !== "draft") return false;
  if (workflow.mode !== "service") return true;
  return (
    workflow.state === "completed" && workflow.settlement?.kind === "service" && workflow.settlement.state === "settled"
  );
}

function last_step_key(workflow: Pick<WorkflowRecord, "steps">): string {
  return workflow.steps.at(-1)?.stepKey ?? "";
}

export function continue_action_label(workflow: WorkflowFacts): string {
  return workflow.mode === "weekly" && last_step_key(workflow) === "plan"
    ? "确认本周计划并开始逐日制作"
    : "确认继续下一步";
}

/** Whether a value holds anything the member typed or chose; zero and false count. */
export function has_content(value: unknown): boolean {
  if (value === undefined || value === null) return false;
  if (typeof value === "string") return value.trim() !== "";
  if (Array.isArray(value)) return value.some(has_content);
  if (typeof value !== "object") return true;
  return Object.values(value).some(has_content);
}

const LOCKED_KEYS = ["selectedTopic", "selectedCopy", "coreMessage", "topic"];
const DAY_STEP = /^day:\d+(?::selected)?$/;

/** Once a topic or spoken copy is chosen, the fields that carry it can no longer be supplemented. */
export function locked_supplement_fields(
  workflow: Pick<WorkflowRecord, "state" | "mode" | "steps" | "selectedTopicId" | "selectedCopyVersionId">,
): string[] {
  if (workflow.state !== "needs_input" && workflow.state !== "needs_review") return [];
  if (workflow.mode !== "workflow" && workflow.mode !== "weekly") return [];
  const chosen = Boolean(workflow.selectedTopicId) || Boolean(workflow.selectedCopyVersionId);
  const day_step = workflow.mode === "weekly" && DAY_STEP.test(last_step_key(workflow));
  return chosen || day_step ? [...LOCKED_KEYS] : [];
}

export const TEXT_FEEDBACK_NOT_TEXT = "核对与修改意见请填写文字。";
export const TEXT_FEEDBACK_TOO_LONG = "核对与修改意见最多 5000 字，请缩短后重新提交；当前内容已保留。";
export const TEXT_MATERIAL_TOO_LONG = "每份材料最多 30000 字。";
export const TEXT_SUPPLEMENT_EMPTY = "请根据本步骤提示补充真实资料或填写核对与修改意见后继续。";
const FEEDBACK_LIMIT = 5000;
const MATERIAL_PARTS = ["description", "period", "unit", "limitations"];

export const FEEDBACK_KEY = "reviewFeedback";

/** The fields a supplement offers for a capability. */
export function supplement_fields(tool_id: string, locked: readonly string[]) {
  return capability_fields(tool_id).filter(
    (field) => field.kind !== "server" && field.parameter !== true && !locked.includes(field.key),
  );
}

/** The `input` of a continue action, or a failure with one message. */
export function build_supplement_input(
  tool_id: string,
  values: FormValues,
  locked: readonly string[] = [],
  cost_billing = false,
): Record<string, unknown> {
  const input: Record<string, unknown> = {};
  const feedback = values[FEEDBACK_KEY];
  if (feedback !== undefined && feedback !== null) {
    if (typeof feedback !== "string") throw new Error(TEXT_FEEDBACK_NOT_TEXT);
    const trimmed = feedback.trim();
    if (trimmed.length > FEEDBACK_LIMIT) throw new Error(TEXT_FEEDBACK_TOO_LONG);
    if (trimmed !== "") input.reviewFeedback = trimmed;
  }
  for (const field of supplement_fields(tool_id, locked)) {
    const value = values[field.key];
    if (!has_content(value)) continue;
    if (field.kind === "sources") {
      // The material control holds one material per field.
      const material = record_value(value);
      const content = typeof material.content === "string" ? material.content : "";
      if (content.trim() === "") continue;
      if (content.length > SOURCE_MAX_LENGTH) throw new Error(TEXT_MATERIAL_TOO_LONG);
      const parts = Object.fromEntries(
        MATERIAL_PARTS.filter((part) => part in material).map((part) => [part, material[part]]),
      );
      const sources = (input.sources ??= []) as unknown[];
      sources.push({ field: field.key, kind: "text", sourceType: "manual", content, ...parts });
    } else if (field.kind === "number") {
      input[field.key] = parse_non_negative(value);
    } else if (field.kind === "matrix" && cost_billing && tool_id === "V03") {
      input.matrixAccountMaterials = check_matrix_accounts(value);
    } else if (field.kind === "metrics") {
      input[field.key] = build_metrics_value(value);
    } else {
      input[field.key] = value;
    }
  }
  if (Object.keys(input).length === 0) throw new Error(TEXT_SUPPLEMENT_EMPTY);
  return input;
}

export const TEXT_REVIEW_INCOMPLETE = "请逐项核对全部提示，并确认本稿可用于后续制作。";

export interface ConfirmReviewAction {
  action: "confirm_review";
  taskId: string;
  reviewToken: string;
  confirmed: true;
  confirmedNoteIndexes: number[];
}

export function build_review_confirmation(
  review: ReviewConfirmation | undefined,
  ticked: readonly number[],
  confirmed: boolean,
): ConfirmReviewAction {
  const notes = review?.notes.length ?? 0;
  const distinct = new Set(ticked);
  const every_note =
    ticked.length === notes &&
    distinct.size === notes &&
    ticked.every((index) => Number.isInteger(index) && index >= 0 && index < notes);
  if (!review || review.taskId === "" || review.reviewToken === "" || !confirmed || !every_note) {
    throw new Error(TEXT_REVIEW_INCOMPLETE);
  }
  return {
    action: "confirm_review",
    taskId: review.taskId,
    reviewToken: review.reviewToken,
    confirmed: true,
    confirmedNoteIndexes: [...ticked].sort((a, b) => a - b),
  };
}
