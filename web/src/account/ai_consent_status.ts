import { is_ai_consent_current, type AiConsentRecord } from "../privacy/request_guards";

export const AI_CONSENT_STATE_LABELS: Record<string, string> = {
  required: "尚未同意 AI 使用说明",
  accepted: "已同意当前 AI 使用说明",
  withdrawn: "已撤回 AI 使用同意",
  outdated: "AI 使用说明已更新，需要重新确认",
};

/** The label of a consent state; a state the interface does not know shows nothing. */
export function ai_consent_state_label(state: unknown): string {
  return typeof state === "string" && Object.hasOwn(AI_CONSENT_STATE_LABELS, state)
    ? AI_CONSENT_STATE_LABELS[state]
    : "";
}

/** The AI line of the security overview. An unconfirmed consent change outranks any record,
 *  since the record may no longer tell what the service holds. */
export function ai_status_line(record: AiConsentRecord | null | undefined, paused: boolean): string {
  if (paused) return "AI 同意变更尚未确认，已暂停新 AI 请求";
  if (!record) return "尚未读取 AI 同意状态";
  if (record.state === "accepted" && !is_ai_consent_current(record)) return AI_CONSENT_STATE_LABELS.outdated;
  return ai_consent_state_label(record.state);
}
