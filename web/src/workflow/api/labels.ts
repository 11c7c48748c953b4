// The label tables and fixed texts of the guided workflow screens.

export const PlatformLabels: Readonly<Record<string, string>> = {
  douyin: "抖音",
  wechat_video: "视频号",
  xiaohongshu: "小红书",
  kuaishou: "快手",
};

export const PLATFORM_KEYS = ["douyin", "wechat_video", "xiaohongshu", "kuaishou"] as const;

export const WorkflowStateLabels: Readonly<Record<string, string>> = {
  draft: "草稿",
  queued: "排队中",
  generating: "正在生成",
  checking: "正在检查",
  saved_step: "本步骤已保存",
  awaiting_user: "等待你的选择",
  completed: "任务已完成",
  needs_input: "待补充资料",
  needs_review: "待核对",
  failed: "尚未完成",
  cancelled: "已取消，已存内容保留",
  awaiting_consultant: "等待顾问审核",
  awaiting_customer: "等待客户确认",
};

export type ModeLabelMap = Readonly<Record<string, string>>;

export const ModeLabels: ModeLabelMap = {
  single: "单点生成（不扣完整流程次数）",
  rewrite: "改写已有结果（不扣完整流程次数）",
  first_positioning: "首次完整定位（独立免费）",
  workflow: "从选题到发布的完整流程",
  weekly: "整套周更",
  service: "一对一服务（人工确认交付）",
};

export const CostModeLabels: ModeLabelMap = {
  single: "单项任务",
  rewrite: "改写已有结果",
  first_positioning: "生成定位候选",
  workflow: "从选题到发布的完整流程",
  weekly: "整套周更",
  service: "专项服务",
};

export const COST_BILLING_BASIS = "actual-model-cost-v1";

export function is_cost_billing(basis: unknown): boolean {
  return basis === COST_BILLING_BASIS;
}

const COST_GROUP_NAMES: Readonly<Record<string, string>> = { trial: "快捷工具", service: "专项工具" };

/** A capability group's name under cost-based billing. */
export function cost_group_label(group_id: string, name: string): string {
  return COST_GROUP_NAMES[group_id] ?? name;
}

/** The texts that depend on whether a workflow (or the catalogue) is billed by model cost. */
export const BillingTexts = {
  cost: {
    taskNote: "本次任务按实际模型用量计费；资料与结果需要你核对。",
    feedbackNote: "意见用于重新生成当前步骤，不代表资料已核实或审核通过；既有结果保留，重新生成按该任务适用规则结算。",
    reviewDisclaimer:
      "本次确认不代表平台审核通过；原稿、模型待核对标记及风险提示保留。确认不会重新生成或自动选题选稿，也不是费用结算条件。",
    cancelConfirm: "确认取消后续生成？已经保存的内容保留，最终结算以已发生的调用记录为准。",
    rewriteNote: "沿用原任务资料和定位版本，原结果保留；本次改写按实际模型用量计费。",
  },
  standard: {
    feedbackNote:
      "去除首尾空白后 1—5000 字。意见用于重新生成当前步骤，不代表资料已核实或审核通过；既有结果保留，计次仍按原流程完成规则处理。",
    reviewDisclaimer:
      "本次确认不代表平台审核通过；原稿、模型待核对标记及风险提示保留。确认不会重新生成或自动选题选稿，计次仍按原流程完成规则处理。",
    cancelConfirm: "确认取消后续生成？已经保存的内容保留，最终计次以后台处理结果为准。",
    rewriteNote: "沿用原任务资料和定位版本，不扣完整流程次数。原结果保留。",
  },
} as const;

export function billing_texts(cost: boolean) {
  return cost ? BillingTexts.cost : BillingTexts.standard;
}

export const ProfileSnapshotNote = "本任务保留原经营资料快照。经营资料已更新，后续生成请使用当前资料新建任务。";
