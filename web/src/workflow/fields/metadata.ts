// What every capability field is: its label, how it is edited, its options and default, and
// whether it travels as a task parameter. Shared by every form that collects capability input.
import { find_capability } from "../catalogue/capabilities";

export type FieldKind =
  "text" | "textarea" | "number" | "select" | "multi" | "ratio" | "dates" | "sources" | "metrics" | "matrix" | "server";

export interface FieldOption {
  value: string;
  label: string;
}

export interface FieldMetadataRecord {
  label: string;
  kind: FieldKind;
  options?: readonly FieldOption[];
  default?: unknown;
  min?: number;
  step?: number;
  parameter?: boolean;
  required?: boolean;
  help?: string;
}

/** One field of one capability, with `required` resolved for that capability. */
export interface FieldSpec extends FieldMetadataRecord {
  key: string;
  required: boolean;
}

export function to_options(pairs: readonly (readonly [string, string])[]): FieldOption[] {
  return pairs.map(([value, label]) => ({ value, label }));
}

export const DurationOptions = to_options([
  ["15", "15 秒"],
  ["30", "30 秒"],
  ["60", "60 秒"],
]);

export const BaseDeliveryItems: readonly string[] = ["topic", "copy", "title", "tags", "storyboard", "schedule"];

export const MatrixAccountsHelp =
  "填写当前目标平台的 1—5 个账号，说明各自的内容分工和受众。这里只用于制定内容方案，不登录、绑定或认证这些账号。";

const NUMBER_HELP = "留空表示未知；只有真实为零时才填 0。";
const SOURCES_HELP = "粘贴实际读到的文字，或导入纯文本文件。仅提供链接不代表已经读取内容。";
const CONTEXT_LABEL = "已确认的上下文";

const text_fields: Record<string, [string, "text" | "textarea"]> = {
  nickname: ["账号昵称", "text"],
  bio: ["主页简介", "textarea"],
  industry: ["行业", "text"],
  industryOrKeyword: ["行业或核心关键词", "text"],
  city: ["城市／区县", "text"],
  primaryServices: ["主营项目", "textarea"],
  advantages: ["真实优势", "textarea"],
  targetAudience: ["目标客群", "textarea"],
  conversionGoal: ["转化目标", "textarea"],
  text: ["待检查正文", "textarea"],
  scenario: ["使用场景", "textarea"],
  avatarDescription: ["头像描述", "textarea"],
  backgroundDescription: ["背景图描述", "textarea"],
  pinnedContent: ["置顶内容", "textarea"],
  currentProfileMaterials: ["已有主页资料", "textarea"],
  usedTopics: ["已经使用的选题", "textarea"],
  selectedTopic: ["本次选定的选题", "textarea"],
  style: ["表达风格", "textarea"],
  selectedCopy: ["本次选定的完整口播", "textarea"],
  locations: ["可用拍摄场地", "textarea"],
  presenters: ["出镜人员", "textarea"],
  props: ["已有道具", "textarea"],
  equipment: ["拍摄设备与限制", "textarea"],
  topic: ["选题", "textarea"],
  coreMessage: ["正文核心点", "textarea"],
  brandStyle: ["品牌风格", "textarea"],
  shootingConditions: ["可拍条件", "textarea"],
  title: ["选定标题", "text"],
  tags: ["已选话题", "textarea"],
  packageFacts: ["真实套餐信息", "textarea"],
  plannedPublishAt: ["计划发布时间", "text"],
  actualPublishAt: ["实际发布时间", "text"],
  period: ["数据时间区间", "text"],
  problem: ["希望解决的问题", "textarea"],
  businessStage: ["经营阶段", "textarea"],
  serviceCapacity: ["服务能力", "textarea"],
  acquisitionPreference: ["获客偏好", "textarea"],
  staffResources: ["人员资源", "textarea"],
  scheduleConstraints: ["发布时间限制", "textarea"],
  sampleCoverage: ["已收集样本范围", "textarea"],
  existingReplies: ["现有承接话术", "textarea"],
  serviceCycle: ["服务周期", "textarea"],
  repurchaseGoal: ["复购目标", "textarea"],
  segmentationEvidence: ["客户分层依据", "textarea"],
  authorizedChannels: ["已获授权的联系渠道", "textarea"],
  businessLimits: ["经营限制", "textarea"],
  workDirectory: ["作品目录及可读取情况", "textarea"],
  deduplicationBasis: ["跨账号客户去重口径", "textarea"],
  monthlyTargets: ["本月目标及来源", "textarea"],
  stageGoals: ["阶段目标", "textarea"],
  serviceArrangement: ["已确认的服务安排", "textarea"],
};

const number_fields: Record<string, [string, number]> = {
  workCount: ["作品数量", 1],
  averageViews: ["平均播放量", 0.01],
  customerCount: ["真实老客人数", 1],
  budget: ["真实活动预算（元）", 0.01],
  declaredWorkCount: ["作品声明总数", 1],
};

const source_fields: Record<string, string> = {
  proofSourceIds: "价格、资质或效果依据",
  noticeSourceIds: "真实处罚通知",
  benchmarkSourceIds: "已读取的对标主页",
  eventSourceIds: "实际活动材料",
  referenceSourceIds: "对标文案或视频文字材料",
  customerSourceIds: "获授权的真实客户问题与跟进记录",
  comparisonSourceIds: "同口径对照材料",
  historySourceIds: "可比较的历史结果",
  workSourceIds: "实际作品正文",
  conversionSourceIds: "咨询、预约与到店记录",
  competitorSourceIds: "已收集的竞品资料",
  correctionSourceIds: "历次整改记录",
  executionSourceIds: "实际执行证据",
  taskSourceIds: "真实任务清单",
  consultantRecordSourceIds: "真实顾问记录",
  questionSourceIds: "客户提问",
  replySourceIds: "实际答复记录",
};

const context_fields = [
  "profile",
  "confirmedProfileFields",
  "mode",
  "topicId",
  "copyVersionId",
  "selectedCopyVersionIds",
];

const own_fields: Record<string, FieldMetadataRecord> = {
  count: { label: "选题数量", kind: "number", parameter: true, required: true, default: 20, min: 1, step: 1 },
  bias: {
    label: "内容偏向",
    kind: "select",
    parameter: true,
    options: to_options([
      ["", "沿用当前定位"],
      ["reach", "引流"],
      ["conversion", "转化"],
      ["persona", "人设"],
    ]),
  },
  ratio: {
    label: "引流／信任／转化比例",
    kind: "ratio",
    parameter: true,
    help: "可选。三项均填写时优先使用本次比例；不填写则沿用定位。",
  },
  durations: {
    label: "口播目标时长",
    kind: "multi",
    parameter: true,
    required: true,
    default: [15, 30, 60],
    options: DurationOptions,
    help: "可选一版或多版；进入分镜前还需要明确选定一篇口播。",
  },
  duration: {
    label: "已选口播目标时长",
    kind: "select",
    parameter: true,
    required: true,
    options: DurationOptions,
    help: "按所选口播填写，镜头总时长与此一致；实际朗读请试读核对。",
  },
  frequency: { label: "本周发布次数", kind: "number", parameter: true, required: true, default: 7, min: 1, step: 1 },
  dates: {
    label: "计划发布日",
    kind: "dates",
    parameter: true,
    help: "可选真实日期；不填时仅生成建议日序，不代表已预约发布。",
  },
  deliveryChecklist: {
    label: "本套交付内容",
    kind: "multi",
    parameter: true,
    default: BaseDeliveryItems,
    options: to_options([
      ["topic", "选题"],
      ["copy", "口播"],
      ["title", "标题"],
      ["tags", "话题"],
      ["storyboard", "分镜"],
      ["schedule", "发布建议"],
      ["cover", "封面文字方案"],
    ]),
    help: "前六项为周更基础交付，封面文字方案按本次选择加入。",
  },
  deliverables: {
    label: "需要改写的内容",
    kind: "multi",
    parameter: true,
    required: true,
    default: ["copy"],
    options: to_options([
      ["copy", "口播"],
      ["storyboard", "分镜"],
      ["cover", "封面文字方案"],
    ]),
  },
  sections: {
    label: "本次需要的发布与承接方案",
    kind: "multi",
    parameter: true,
    required: true,
    options: to_options([
      ["preflight", "发布前核对"],
      ["localPlan", "同城话题／位置／关键词"],
      ["editing", "新手剪辑指引"],
      ["firstPublish", "首条发布指导"],
      ["afterPublish", "发布后 72 小时跟进"],
      ["replies", "评论、私信与预约话术"],
      ["groupBuy", "蓝 V 团购方案"],
      ["customerRecords", "客户建档与跟进模板"],
    ]),
  },
  coverMode: {
    label: "封面方案范围",
    kind: "select",
    parameter: true,
    default: "single",
    options: to_options([
      ["single", "单篇主方案"],
      ["system", "五类统一模板"],
    ]),
  },
  aspectRatio: {
    label: "画幅",
    kind: "select",
    options: to_options([
      ["9:16", "竖屏 9:16"],
      ["3:4", "竖图 3:4"],
      ["1:1", "方形 1:1"],
      ["16:9", "横屏 16:9"],
    ]),
  },
  topicCategory: {
    label: "选题类型",
    kind: "select",
    options: to_options([
      ["reach", "引流"],
      ["trust", "信任"],
      ["conversion", "转化"],
    ]),
  },
  level: {
    label: "搭建阶段",
    kind: "select",
    default: "basic",
    options: to_options([
      ["basic", "基础四件套"],
      ["advanced", "进阶配置"],
    ]),
  },
  scope: {
    label: "复盘范围",
    kind: "select",
    options: to_options([
      ["single", "单条作品"],
      ["account_week", "账号周复盘"],
      ["account_month", "账号月复盘"],
      ["cross_platform", "已授权跨平台"],
    ]),
  },
  metrics: {
    label: "真实运营指标",
    kind: "metrics",
    help: "仅录入同周期、同口径数据；未提供的指标保持未知。无有效目标时不显示数值总评。",
  },
  matrixAccounts: {
    label: "现有矩阵账号",
    kind: "matrix",
    help: "仅填写实际账号，认证情况待核验；可规划数量以后台授权为准，最多五个。",
  },
};

function records<T>(
  table: Record<string, T>,
  record: (row: T) => FieldMetadataRecord,
): Record<string, FieldMetadataRecord> {
  return Object.fromEntries(Object.entries(table).map(([key, row]) => [key, record(row)]));
}

export const FieldMetadata: Readonly<Record<string, FieldMetadataRecord>> = {
  ...records(text_fields, ([label, kind]) => ({ label, kind })),
  ...records(number_fields, ([label, step]) => ({ label, kind: "number", min: 0, step, help: NUMBER_HELP })),
  ...records(source_fields, (label) => ({ label, kind: "sources", help: SOURCES_HELP })),
  ...records(Object.fromEntries(context_fields.map((key) => [key, CONTEXT_LABEL])), (label) => ({
    label,
    kind: "server",
  })),
  ...own_fields,
};

export const RequiredByCapability: Readonly<Record<string, readonly string[]>> = {
  E02: ["text"],
  T02: ["industryOrKeyword"],
  T03: ["industry", "city", "advantages"],
  "M04-02": ["selectedTopic"],
  "M04-03": ["selectedCopy"],
  "M04-04": ["topic", "coreMessage"],
  "M04-05": ["referenceSourceIds"],
  M05: ["selectedCopy"],
  V02: ["businessStage"],
  V04: ["competitorSourceIds"],
};

/** Shown in place of a form whose capability this interface does not know. */
export const CAPABILITY_UNAVAILABLE_TEXT = "此能力暂不可用";

/** The form fields of one capability in form order. A capability id this interface does not know
 *  yields no fields, so a capability the service adds later cannot break the page; the caller shows
 *  `CAPABILITY_UNAVAILABLE_TEXT` instead of its form. */
export function capability_fields(capability_id: string): FieldSpec[] {
  const capability = find_capability(capability_id);
  if (!capability) return [];
  const also_required = RequiredByCapability[capability.id] ?? [];
  return capability.fields.map((key) => {
    const metadata = FieldMetadata[key];
    if (!metadata) throw new Error(`Missing public field metadata: ${key}`);
    return { ...metadata, key, required: metadata.required === true || also_required.includes(key) };
  });
}

/** The fields that start with a value, each a fresh deep copy so forms never share a list. */
export function capability_defaults(capability_id: string): Record<string, unknown> {
  return Object.fromEntries(
    capability_fields(capability_id)
      .filter((field) => field.default !== undefined)
      .map((field) => [field.key, structuredClone(field.default)]),
  );
}
