// What an answer to the latest question becomes: a refusal with its message, a chat reply, or a
// confirmation that first saves the prepared profile or activates a positioning and then replies.
import { BusinessProfileFields, is_profile_complete } from "../workflow/catalogue/business_profile";
import type { ConversationDecision, ConversationDetail, DecisionQuestion } from "./conversation_records";
import type { PendingConfirmation, StructuredAnswer } from "./conversation_storage";
import { answer_text, is_manual_source_answer } from "./question_rules";

export const TEXT_INVALIDATED = "这轮资料确认已保存，但聊天追问已失效。请按最新会话重新说明需求。";
export const TEXT_CONFIRMATION_PENDING = "上次资料确认结果尚未核对，请先按原请求核对。";
export const TEXT_NOT_OFFERED = "所选回答不在当前可选范围，请重新核对。";
export const TEXT_TOOL_NOT_CANDIDATE = "请选择本次实际需要的能力。";
export const TEXT_PROFILE_INCOMPLETE = "门店资料尚未完整，不能确认保存。";
export const TEXT_POSITIONING_UNSAVED = "定位候选缺少已保存来源，暂不能确认。";

export interface ReplyOptions {
  replyToMessageId: string;
  selectedToolId?: string;
  answer?: StructuredAnswer;
}

export type AnswerPlan =
  | { kind: "refuse"; text: string }
  | { kind: "reply"; text: string; options: ReplyOptions }
  | { kind: "confirm"; record: PendingConfirmation };

export interface AnswerContext {
  detail: ConversationDetail;
  messageId: string;
  decision: ConversationDecision;
  question: DecisionQuestion;
  invalidated: boolean;
  confirmationPending: boolean;
}

const VARIANTS = new Set(["reach", "conversion", "persona"]);

export function plan_answer(context: AnswerContext, answer: unknown): AnswerPlan {
  const { detail, messageId, decision, question } = context;
  if (context.invalidated) return { kind: "refuse", text: TEXT_INVALIDATED };
  if (context.confirmationPending) return { kind: "refuse", text: TEXT_CONFIRMATION_PENDING };
  const options = question.options ?? [];
  const chosen = options.find((option) => option.value === answer);
  const confirming = question.kind === "profile_confirmation" && answer === true;
  if (options.length > 0 && !chosen && !is_manual_source_answer(question.kind, answer) && !confirming) {
    return { kind: "refuse", text: TEXT_NOT_OFFERED };
  }
  const reply = { replyToMessageId: messageId };
  if (question.kind === "tool_choice") {
    if (typeof answer !== "string" || !decision.candidates.includes(answer)) {
      return { kind: "refuse", text: TEXT_TOOL_NOT_CANDIDATE };
    }
    return { kind: "reply", text: chosen?.label ?? answer, options: { ...reply, selectedToolId: answer } };
  }
  const scope = { profileId: detail.profileId, platformAccountId: detail.platformAccountId };
  if (question.kind === "profile_confirmation") {
    if (answer === "revise") {
      return {
        kind: "reply",
        text: "继续修改门店资料",
        options: { ...reply, answer: { key: "profile_confirmation", value: "revise" } },
      };
    }
    // A fact that reads "待确认" or pairs a none choice with another is not a confirmed fact: the
    // profile's own completeness rule decides, as the profile editor does.
    const draft = decision.prepared?.profileDraft;
    if (!draft || !is_profile_complete(draft)) return { kind: "refuse", text: TEXT_PROFILE_INCOMPLETE };
    return {
      kind: "confirm",
      record: {
        kind: "profile",
        conversationId: detail.id,
        replyToMessageId: messageId,
        messageRequestId: crypto.randomUUID(),
        answer: { key: "profile_confirmation", value: true },
        text: "已确认门店资料",
        body: {
          ...scope,
          expectedVersion: decision.prepared?.profileVersion,
          idem: crypto.randomUUID(),
          profile: draft,
          confirmedProfileFields: BusinessProfileFields.map((field) => field.key),
        },
      },
    };
  }
  if (question.kind === "positioning_choice") {
    const sourceTaskId = chosen?.sourceTaskId;
    const variant = chosen?.variant;
    const expectedVersion = chosen?.expectedVersion;
    if (
      typeof sourceTaskId !== "string" ||
      sourceTaskId === "" ||
      typeof variant !== "string" ||
      !VARIANTS.has(variant) ||
      !Number.isSafeInteger(expectedVersion)
    ) {
      return { kind: "refuse", text: TEXT_POSITIONING_UNSAVED };
    }
    return {
      kind: "confirm",
      record: {
        kind: "positioning",
        conversationId: detail.id,
        replyToMessageId: messageId,
        messageRequestId: crypto.randomUUID(),
        answer: { key: "positioning", value: answer },
        text: "已确认定位",
        body: { ...scope, sourceTaskId, variant, expectedVersion, idem: crypto.randomUUID() },
      },
    };
  }
  return {
    kind: "reply",
    text: answer_text(question, answer),
    options: { ...reply, answer: { key: question.key, value: answer } },
  };
}
