// The answer rules of a conversation question: which kinds are answered by one radio choice, how
// an answer is checked and normalised per kind before the page turns it into a request, and the
// chat text an answer is sent with.
import { BaseDeliveryItems } from "../workflow/fields/metadata";
import { build_metrics_value, check_matrix_accounts } from "../workflow/form/value_rules";
import type { DecisionQuestion } from "./conversation_records";

export const ChoiceQuestionKinds: readonly string[] = [
  "tool_choice",
  "mode_choice",
  "positioning_action",
  "positioning_choice",
  "source_task",
  "source_item",
];

export function is_choice_kind(kind: string): boolean {
  return kind === "select" || ChoiceQuestionKinds.includes(kind);
}

export const SOURCE_KINDS: readonly string[] = ["source_task", "source_item"];
export const MANUAL_SOURCE_LIMIT = 30_000;
export const TEXT_ANSWER_LIMIT = 8_000;

export const TEXT_NUMBER = "请填写有效的数量。";
export const TEXT_RATIO = "请完整填写引流、信任、转化三个非负比例，且至少一个大于零。";
export const TEXT_METRICS = "请至少填写一项实际指标；未知项留空。";
export const TEXT_DATES = "请选择不重复的有效日期。";
export const TEXT_MULTI = "请至少选择一项。";
export const TEXT_DELIVERY = "周更的六项基础交付不能取消。";
export const TEXT_MATRIX = "请选择 1—5 个已有授权账号，并核对每个账号的实际分工。";
export const TEXT_MANUAL = "请提供已读取的真实正文，最多 30000 字；仅有链接不算材料。";
export const TEXT_EMPTY = "请先填写或选择本次回答。";
export const TEXT_LINK_ONLY = "请粘贴实际读到的正文；仅有链接不代表已读取内容。";

const LONE_LINK = /^https?:\/\/\S*$/i;
const DATE = /^\d{4}-\d{2}-\d{2}$/;

const fail = (message: string): never => {
  throw new Error(message);
};

function read_number(value: unknown): number {
  if (typeof value === "number") return value;
  if (typeof value === "string" && value.trim() !== "") return Number(value.trim());
  return Number.NaN;
}

export function is_manual_source_answer(kind: string, value: unknown): value is { manual: unknown } {
  return (
    SOURCE_KINDS.includes(kind) &&
    typeof value === "object" &&
    value !== null &&
    !Array.isArray(value) &&
    Object.hasOwn(value, "manual")
  );
}

function normalize_text(question: DecisionQuestion, value: unknown): string {
  if (typeof value !== "string" || value.trim() === "") fail(TEXT_EMPTY);
  const text = (value as string).trim();
  const limit = question.constraints?.maxLength;
  if (limit !== undefined && text.length > limit) fail("本项最多 " + limit + " 字。");
  if (question.kind === "sources" && LONE_LINK.test(text)) fail(TEXT_LINK_ONLY);
  return text;
}

/** The value handed to the page for an answer, or a failure with the kind's message. */
export function normalize_answer(question: DecisionQuestion, value: unknown, costBilling: boolean): unknown {
  const { kind, constraints = {} } = question;
  if (kind === "profile_confirmation") return value === "revise" ? "revise" : true;
  if (kind === "number") {
    const number = read_number(value);
    const valid =
      Number.isFinite(number) &&
      (constraints.min === undefined || number >= constraints.min) &&
      (constraints.max === undefined || number <= constraints.max) &&
      (constraints.step !== 1 || Number.isSafeInteger(number));
    return valid ? number : fail(TEXT_NUMBER);
  }
  if (kind === "ratio") {
    const list = Array.isArray(value) ? value : [];
    const entries_ok = list.every(
      (entry) => typeof entry === "number" || (typeof entry === "string" && entry.trim() !== ""),
    );
    const numbers = list.map(read_number);
    const valid =
      entries_ok &&
      numbers.length === 3 &&
      numbers.every((number) => Number.isFinite(number) && number >= 0) &&
      numbers.some((number) => number > 0);
    return valid ? numbers : fail(TEXT_RATIO);
  }
  if (kind === "metrics") {
    const entries = build_metrics_value(value);
    return entries.some((entry) => entry.actual !== null) ? entries : fail(TEXT_METRICS);
  }
  if (kind === "dates") {
    const dates = (Array.isArray(value) ? value : []).filter(
      (entry) => !(typeof entry === "string" && entry.trim() === "") && entry !== null && entry !== undefined,
    );
    const valid =
      dates.length > 0 &&
      new Set(dates).size === dates.length &&
      dates.every((date) => typeof date === "string" && DATE.test(date));
    return valid ? dates : fail(TEXT_DATES);
  }
  if (kind === "multi") {
    const list = Array.isArray(value) ? value : [];
    if (list.length === 0 || new Set(list).size !== list.length) fail(TEXT_MULTI);
    if (question.key === "deliveryChecklist" && !BaseDeliveryItems.every((item) => list.includes(item))) {
      fail(TEXT_DELIVERY);
    }
    return list;
  }
  if (kind === "matrix") {
    if (costBilling) return check_matrix_accounts(value);
    return Array.isArray(value) && value.length >= 1 && value.length <= 5 ? value : fail(TEXT_MATRIX);
  }
  if (is_manual_source_answer(kind, value)) {
    const manual = value.manual;
    if (typeof manual !== "string" || manual.trim() === "" || manual.length > MANUAL_SOURCE_LIMIT) fail(TEXT_MANUAL);
    const text = (manual as string).trim();
    return LONE_LINK.test(text) ? fail(TEXT_MANUAL) : { manual: text };
  }
  return normalize_text(question, value);
}

/** The chat text an answer is sent with. */
export function answer_text(question: DecisionQuestion, answer: unknown): string {
  const option = question.options?.find((entry) => entry.value === answer);
  if (option) return option.label;
  if (typeof answer === "string") {
    return answer.length <= TEXT_ANSWER_LIMIT ? answer : "已补充" + question.label + "（" + answer.length + " 字）";
  }
  if (typeof answer === "number") return String(answer);
  return "已补充" + question.label;
}
