// The guided capabilities the interface knows, their groups on the workflow page, and the rule
// that turns the service's access entry into the task modes that may be offered.

export type PositioningNeed = "none" | "required";

export interface CapabilityEntry {
  id: string;
  name: string;
  positioning: PositioningNeed;
  /** Field keys in form order. */
  fields: readonly string[];
}

/** One entry of the service catalogue's `tools` list, as far as the interface reads it. */
export interface CapabilityAccess {
  id: string;
  allowed: boolean;
  enabled: boolean;
  allowedModes: readonly string[];
  reason?: string;
}

export interface CapabilityModule {
  id: string;
  name: string;
  tools: readonly string[];
}

export interface CapabilityGroup {
  id: "general" | "trial" | "service";
  name: string;
  modules: readonly CapabilityModule[];
}

const entry = (id: string, name: string, positioning: PositioningNeed, fields: string[]): CapabilityEntry => ({
  id,
  name,
  positioning,
  fields,
});

export const CapabilityCatalogue: readonly CapabilityEntry[] = [
  entry("E01", "智能定位引擎", "none", ["mode", "profile", "confirmedProfileFields"]),
  entry("E02", "全平台规则动态引擎／五维文本自检", "none", ["text", "industry", "scenario", "proofSourceIds"]),
  entry("T01", "账号快速诊断（体验版）", "none", ["nickname", "bio", "industry", "workCount", "averageViews"]),
  entry("T02", "爆款文案快生（体验版）", "none", ["industryOrKeyword", "city", "primaryServices", "advantages"]),
  entry("T03", "门店定位生成（体验版）", "none", [
    "industry",
    "city",
    "advantages",
    "targetAudience",
    "conversionGoal",
  ]),
  entry("M01", "账号诊断模块", "required", [
    "nickname",
    "avatarDescription",
    "bio",
    "backgroundDescription",
    "pinnedContent",
    "metrics",
    "noticeSourceIds",
  ]),
  entry("M02", "智能定位模块（完整版入口）", "none", ["mode", "profile", "confirmedProfileFields"]),
  entry("M03", "账号搭建模块", "required", ["level", "currentProfileMaterials", "benchmarkSourceIds"]),
  entry("M04-01", "智能选题库", "required", ["count", "bias", "ratio", "usedTopics", "eventSourceIds"]),
  entry("M04-02", "口播文案生成", "required", ["topicId", "selectedTopic", "durations", "style"]),
  entry("M04-03", "拍摄分镜脚本", "required", [
    "copyVersionId",
    "selectedCopy",
    "duration",
    "locations",
    "presenters",
    "props",
    "equipment",
  ]),
  entry("M04-04", "封面设计文字方案", "required", [
    "topicId",
    "topic",
    "coreMessage",
    "topicCategory",
    "brandStyle",
    "aspectRatio",
    "coverMode",
  ]),
  entry("M04-05", "爆款复刻与差异化改写", "required", ["referenceSourceIds", "duration", "deliverables"]),
  entry("M04-06", "一周内容批量生成", "required", [
    "dates",
    "frequency",
    "bias",
    "durations",
    "shootingConditions",
    "deliveryChecklist",
    "selectedCopyVersionIds",
  ]),
  entry("M05", "发布运营与客资承接", "required", [
    "selectedCopy",
    "title",
    "tags",
    "sections",
    "packageFacts",
    "plannedPublishAt",
    "actualPublishAt",
    "customerSourceIds",
  ]),
  entry("M06", "全域数据复盘迭代", "required", [
    "scope",
    "period",
    "metrics",
    "comparisonSourceIds",
    "historySourceIds",
  ]),
  entry("V01", "高阶账号深度诊断服务", "required", [
    "problem",
    "workSourceIds",
    "metrics",
    "conversionSourceIds",
    "packageFacts",
    "competitorSourceIds",
  ]),
  entry("V02", "三套定位方案定制迭代服务", "required", [
    "businessStage",
    "targetAudience",
    "serviceCapacity",
    "acquisitionPreference",
    "historySourceIds",
  ]),
  entry("V03", "五账号矩阵搭建与运维服务", "required", ["matrixAccounts", "staffResources", "scheduleConstraints"]),
  entry("V04", "全域竞品深度拆解与对标服务", "required", ["competitorSourceIds", "period", "sampleCoverage"]),
  entry("V05", "私域闭环搭建与复购转化服务", "required", [
    "existingReplies",
    "customerCount",
    "serviceCycle",
    "budget",
    "repurchaseGoal",
    "segmentationEvidence",
    "authorizedChannels",
    "businessLimits",
  ]),
  entry("V06", "全账号历史合规深度排查与权重修复服务", "required", [
    "declaredWorkCount",
    "workDirectory",
    "workSourceIds",
    "noticeSourceIds",
    "correctionSourceIds",
  ]),
  entry("V07", "高阶全域数据复盘与增长迭代服务", "required", [
    "period",
    "metrics",
    "conversionSourceIds",
    "deduplicationBasis",
    "monthlyTargets",
    "executionSourceIds",
  ]),
  entry("V08", "专属人工陪跑落地督导服务", "required", [
    "taskSourceIds",
    "consultantRecordSourceIds",
    "questionSourceIds",
    "replySourceIds",
    "executionSourceIds",
    "stageGoals",
    "serviceArrangement",
  ]),
];

const by_id = new Map(CapabilityCatalogue.map((capability) => [capability.id, capability]));

// A family's capabilities each form a module of their own.
const single_modules = (prefix: string): CapabilityModule[] =>
  CapabilityCatalogue.filter(({ id }) => id.startsWith(prefix)).map(({ id, name }) => ({ id, name, tools: [id] }));

export const CapabilityGroups: readonly CapabilityGroup[] = [
  {
    id: "general",
    name: "日常经营",
    modules: [
      { id: "diagnosis", name: "账号诊断", tools: ["M01"] },
      { id: "positioning", name: "智能定位", tools: ["E01", "M02"] },
      { id: "setup", name: "账号搭建", tools: ["M03"] },
      { id: "content", name: "内容生产", tools: ["M04-01", "M04-02", "M04-03", "M04-04", "M04-05", "M04-06"] },
      { id: "publishing", name: "发布与客资承接", tools: ["M05"] },
      { id: "review", name: "数据复盘", tools: ["M06"] },
    ],
  },
  { id: "trial", name: "体验工具", modules: single_modules("T") },
  { id: "service", name: "一对一服务", modules: single_modules("V") },
];

export function is_capability_id(value: unknown): value is string {
  return typeof value === "string" && by_id.has(value);
}

export function find_capability(id: unknown): CapabilityEntry | undefined {
  return typeof id === "string" ? by_id.get(id) : undefined;
}

/** The modes that may be offered now; "rewrite" only when there is a saved result to rewrite. */
export function allowed_modes(access: CapabilityAccess | null | undefined, has_source = false): string[] {
  if (!access || !access.allowed || !access.enabled) return [];
  return access.allowedModes.filter((mode) => mode !== "rewrite" || has_source);
}
