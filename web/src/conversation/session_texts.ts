// What the conversation session says about its requests: why a new one waits, and what the
// service's answer to a start or a confirmation means for the user.
import { is_cost_billing } from "../workflow/api/labels";
import type { ConversationDecision, ExecuteResult } from "./conversation_records";
import type { ConfirmationKind } from "./conversation_storage";
import { conversation_field_label, count_hint } from "./decision_rules";

export const TEXT_UNSETTLED = "上次请求的结果尚未确认。请返回原会话按原请求核对，避免重复提交。";
export const TEXT_BUSY_OR_EMPTY = "当前请求尚未完成，或内容为空。";
export const TEXT_EXECUTE_PENDING_SEND = "上次制作提交状态尚未确认，请先按原请求核对。";
export const TEXT_EXECUTE_PENDING = "上次制作提交状态尚未确认，请按原请求核对。";
export const TEXT_SEND_PENDING = "上次发送结果尚未确认。请先按原请求核对，再发送新内容。";
export const TEXT_SCOPE_NOT_READ = "授权门店账号还没有读取完成，请稍后按原请求核对。";

/** Why a first message cannot go out: no scope is chosen for it. */
export function scope_missing_text(billingBasis: string | undefined): string {
  return is_cost_billing(billingBasis) ? "请先保存经营资料并选择目标平台。" : "请先选择已授权的门店与平台账号。";
}

/** A start the service refused for missing material: its reason and the fields to give. */
export function needs_input_text(result: ExecuteResult, toolId: string, decision?: ConversationDecision): string {
  const labels = result.missingFields.map((key) => conversation_field_label(key, toolId)).join("、");
  const hint = result.missingFields.includes("count") ? count_hint(decision, false) : "";
  return result.reason + " " + labels + hint;
}

/** Whether the thread could be read again after a confirmation whose chat reply was refused. */
export type RefreshOutcome = "refreshed" | "refresh_failed";

/** A confirmation that took effect although the chat question it answered had changed. */
export function confirmed_question_changed_text(kind: ConfirmationKind, refresh: RefreshOutcome): string {
  const saved = kind === "profile" ? "门店资料已保存" : "定位已生效";
  return (
    saved +
    "，但原聊天追问已变化。" +
    (refresh === "refresh_failed" ? "原会话暂时无法刷新，请点击重试。" : "已刷新原会话，请按最新问题继续。")
  );
}
