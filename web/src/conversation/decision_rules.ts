// What the decision panel works out from the decision of the latest user message: the count of
// topics in effect and whether it disagrees with the request, the capability and mode, whether
// the task can start, and the body of the start.
import { BusinessProfileFields } from "../workflow/catalogue/business_profile";
import type { CapabilityAccess } from "../workflow/catalogue/capabilities";
import { PlatformLabels, is_cost_billing } from "../workflow/api/labels";
import type { CatalogSnapshot } from "../workflow/api/records";
import { capability_fields } from "../workflow/fields/metadata";
import type { OfferedAccount } from "../workflow/fields/values";
import type {
  ConversationDecision,
  ConversationDetail,
  ConversationMessage,
  ConversationTask,
  PreparedTask,
} from "./conversation_records";
import type { PendingExecute } from "./conversation_storage";
import { parse_topic_count, type TopicCountReading } from "./topic_count";

export const TOPIC_CAPABILITY = "M04-01";
export const POSITIONING_CAPABILITY = "E01";
const COST_PREFIX = "actual-cost:";

export const ConversationModeLabels: Readonly<Record<string, string>> = {
  single: "单次任务",
  workflow: "完整流程",
  weekly: "一周内容流程",
  service: "一对一服务",
  first_positioning: "首次定位",
  rewrite: "修改已保存成果",
};

export function start_button_label(mode: string): string {
  const labels: Record<string, string> = {
    rewrite: "确认修改并开始制作",
    workflow: "确认完整流程并开始制作",
    weekly: "确认一周内容并开始制作",
    service: "确认服务任务并开始制作",
  };
  return labels[mode] ?? "确认并开始制作";
}

export const ContentBiasOptions = [
  { value: "", label: "沿用当前定位" },
  { value: "reach", label: "引流" },
  { value: "conversion", label: "转化" },
  { value: "persona", label: "人设" },
] as const;

export function usage_rule_text(prepared: PreparedTask | undefined, mode: string, toolId: string, cost: boolean) {
  if (prepared?.usage && prepared.usage.label !== "") return prepared.usage.label;
  if (cost) return "按实际模型用量结算；提交时核对可用成本额度。";
  if (mode === "rewrite") return "修改当前会话里已保存的原成果；原内容保留。";
  if (mode === "workflow") return "本次为完整流程，按已授权的完整流程次数预留；全部约定步骤完成后才结算。";
  if (mode === "weekly") return "本次为周更流程，按已授权的完整流程次数预留；约定发布日完成后才结算。";
  if (mode === "service") return "本次为一对一服务，需顾问审核与客户确认后结算。";
  if (toolId === TOPIC_CAPABILITY) return "本次按选题单点任务处理；不扣完整流程次数。";
  return "本次能力的使用规则由服务端按账号权益核对。";
}

export function conversation_field_label(key: string, capability?: string): string {
  if (key === "positioning") return "当前账号定位";
  if (key === "sourceTaskId") return "已保存的原成果";
  if (key === "count") return "选题数量";
  const profile = BusinessProfileFields.find((field) => field.key === key);
  if (profile) return profile.label;
  if (capability) {
    const field = capability_fields(capability).find((entry) => entry.key === key);
    if (field) return field.label;
  }
  return "需核对的资料";
}

const is_count = (value: unknown): value is number =>
  typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 200;

/** The count the service prepared: the task's own, else the decision's prepared parameters. */
export function prepared_count(decision: ConversationDecision): number | undefined {
  const own = decision.prepared?.parameters.count;
  if (is_count(own)) return own;
  const loose = decision.preparedParameters?.count;
  return is_count(loose) ? loose : undefined;
}

export function count_reading(decision: ConversationDecision, requestText: string): TopicCountReading {
  const prepared = prepared_count(decision);
  return prepared === undefined ? parse_topic_count(requestText) : { status: "count", count: prepared };
}

/** The topic count input's starting value. */
export function initial_topic_count(decision: ConversationDecision, requestText: string): number {
  const reading = count_reading(decision, requestText);
  return reading.status === "count" ? reading.count : 20;
}

export function count_mismatch(reading: TopicCountReading, inEffect: number): boolean {
  return (
    reading.status === "conflict" ||
    reading.status === "invalid" ||
    (reading.status === "count" && reading.count !== inEffect)
  );
}

export function mismatch_text(reading: TopicCountReading): string {
  const first =
    reading.status === "conflict"
      ? "原需求里出现不同的选题数量。"
      : reading.status === "invalid"
        ? "原需求的选题数量不在 1—200 条之间。"
        : "填写的数量与原需求文字不一致。";
  return first + "请重新发送包含唯一数量的需求。";
}

export interface PanelInputs {
  chosenCandidate: string | null;
  topicCount: number;
  bias: string;
  usedTopics: string;
}

export interface DecisionFacts {
  capability: string | null;
  access: CapabilityAccess | undefined;
  mode: string;
  cost: boolean;
  reading: TopicCountReading;
  countInEffect: number;
  mismatch: boolean;
  canStart: boolean;
  /** Without a prepared task, a topic task needs a usable count before it may start. */
  countBlocks: boolean;
  taskOfMessage: ConversationTask | undefined;
  live: boolean;
  positioningReturn: boolean;
}

export function is_cost_conversation(detail: ConversationDetail, scopeCatalog: CatalogSnapshot | null): boolean {
  return detail.platformAccountId.startsWith(COST_PREFIX) && is_cost_billing(scopeCatalog?.billingBasis);
}

export function decision_facts(
  detail: ConversationDetail,
  message: ConversationMessage,
  decision: ConversationDecision,
  scopeCatalog: CatalogSnapshot | null,
  inputs: PanelInputs,
): DecisionFacts {
  const prepared = decision.prepared;
  const preparedCount = prepared_count(decision);
  const reading = count_reading(decision, message.text);
  const countInEffect = preparedCount ?? inputs.topicCount;
  const mismatch = count_mismatch(reading, countInEffect);
  const capability = inputs.chosenCandidate ?? (prepared?.toolId || decision.toolId || null);
  const access = scopeCatalog?.tools.find((tool) => tool.id === capability);
  const mode = prepared?.mode || decision.suggestedMode || "single";
  const cost = is_cost_conversation(detail, scopeCatalog);
  const billingOk = !scopeCatalog || cost || !is_cost_billing(scopeCatalog.billingBasis);
  const preparedOk = prepared ? prepared.ready : mode === "rewrite" || capability === TOPIC_CAPABILITY;
  const canStart =
    capability !== null &&
    access !== undefined &&
    access.allowed &&
    access.enabled &&
    access.allowedModes.includes(mode) &&
    billingOk &&
    decision.question === undefined &&
    preparedOk;
  const countBlocks =
    !prepared && capability === TOPIC_CAPABILITY && mode !== "rewrite" && (mismatch || !is_count(countInEffect));
  const taskOfMessage = detail.tasks.findLast((task) => task.sourceMessageId === message.id);
  const live = taskOfMessage !== undefined && taskOfMessage.status !== "failed" && taskOfMessage.status !== "cancelled";
  const positioningReturn =
    prepared?.returnTo !== undefined &&
    prepared.toolId === POSITIONING_CAPABILITY &&
    taskOfMessage?.status === "completed";
  return {
    capability,
    access,
    mode,
    cost,
    reading,
    countInEffect,
    mismatch,
    canStart,
    countBlocks,
    taskOfMessage,
    live,
    positioningReturn,
  };
}

/** The accounts a matrix question may offer. */
export function matrix_accounts(
  detail: ConversationDetail,
  scopeCatalog: CatalogSnapshot | null,
  cost: boolean,
): OfferedAccount[] {
  const scopes = (scopeCatalog?.scopes ?? []).filter(
    (scope) => !cost || scope.platformAccountId === detail.platformAccountId,
  );
  return scopes.map((scope) => ({
    accountId: scope.platformAccountId,
    name: scope.profileName,
    platform: scope.platform,
    platformLabel: PlatformLabels[scope.platform] ?? scope.platform,
    accountType: scope.profile.accountType ?? "",
  }));
}

/** The labels of what the prepared task already holds, and how many text materials it has. */
export function provided_scope(prepared: PreparedTask, capability: string | null) {
  const keys = capability
    ? [
        ...new Set([
          ...Object.keys(prepared.input).filter((key) => key !== "sources"),
          ...Object.keys(prepared.parameters),
        ]),
      ]
    : [];
  const sources = prepared.input.sources;
  return {
    fields: keys.map((key) => conversation_field_label(key, capability ?? undefined)),
    materials: Array.isArray(sources) ? sources.length : 0,
  };
}

export const TEXT_COUNT_REQUIRED = "请确认 1—200 之间的选题数量。";

/** The body of the start as it will be kept and sent, with a fresh `requestId`. */
export function start_body(
  detail: ConversationDetail,
  message: ConversationMessage,
  decision: ConversationDecision,
  facts: DecisionFacts,
  inputs: PanelInputs,
): PendingExecute {
  const prepared = decision.prepared;
  const capability = facts.capability ?? "";
  const rewrite = facts.mode === "rewrite";
  const used = inputs.usedTopics.trim();
  const input = !rewrite && capability === TOPIC_CAPABILITY && used !== "" ? { usedTopics: used } : {};
  const bias = inputs.bias !== "" ? { bias: inputs.bias } : {};
  let parameters: Record<string, unknown> = {};
  if (!rewrite) {
    parameters = prepared ? (capability === TOPIC_CAPABILITY ? bias : {}) : { count: facts.countInEffect, ...bias };
  }
  const sourceTaskId = prepared?.sourceTaskId ?? decision.sourceTaskId;
  return {
    conversationId: detail.id,
    toolId: capability,
    mode: facts.mode,
    input,
    parameters,
    messageId: message.id,
    ...(sourceTaskId ? { sourceTaskId } : {}),
    requestId: crypto.randomUUID(),
  };
}

/** The hint after a missing count: a short reply when the decision keeps its turns, else a new request. */
export function count_hint(decision: ConversationDecision | undefined, inline: boolean): string {
  const keeps_turns = Array.isArray(decision?.sourceMessageIds);
  if (inline) {
    return keeps_turns
      ? "请直接回复一个明确数量，例如“3条”。"
      : "请重新发送一条包含唯一数量的完整需求，例如“做3条短视频选题”。";
  }
  return keeps_turns
    ? " 请直接回复一个明确数量，例如“3条”。"
    : " 请在下方重新发送一条只包含唯一选题数量的完整需求，例如“做3条短视频选题”。";
}
