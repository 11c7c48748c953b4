// The two records the signed-in shell keeps from the service, and the label
// tables that present them.

export interface AiNotice {
  version: string;
  providerId: string;
  providerName: string;
  providerContact?: string;
  purposes: string[];
  dataCategories: string[];
  processingMethod?: string;
  serviceUse: { advertising: boolean; training: boolean };
  providerRetention: { status: string; description: string };
  providerPrivacyUrl?: string;
  providerTermsUrl?: string;
}

/** GET /status as the interface reads it. */
export interface RuntimeStatus {
  authenticated?: boolean;
  generationMode?: string;
  model?: string;
  releaseChannel?: string;
  screenshotRecognition?: boolean;
  smsRegistrationAvailable?: boolean;
  smsRegistrationAiConsentVersion?: number;
  aiNotice?: unknown;
}

export interface SnapshotAccount {
  id: string;
  username: string;
  name?: string;
  role: string;
  tier?: string;
  expires?: number | null;
}

/** GET /me as the interface reads it; other views read further fields. */
export interface AccountSnapshot {
  account: SnapshotAccount;
  modules?: Array<{ id: string; name?: string; [key: string]: unknown }>;
  profiles?: Array<{ id: string; data?: unknown }>;
  balance?: { gift?: number; purchased?: number; learning?: number };
  devices?: Array<{ platform: string }>;
  changedDeviceAt?: number | null;
  notices?: Array<{ id: string; title: string }>;
  needsCredentialSetup?: boolean;
  newTaskRoute?: string;
  billingBasis?: string;
  courseChoices?: Array<{ id: string; [key: string]: unknown }>;
  [key: string]: unknown;
}

export const RoleLabels: Record<string, string> = {
  technical: "技术管理",
  operations: "总部运营",
  agent: "代理",
  teacher: "讲师",
  assistant: "助教",
  member: "会员",
};

export const TierLabels: Record<string, string> = {
  trial: "体验版",
  standard: "大众版",
  coaching: "1v1私教版",
};

export const ToolTaskStatusLabels: Record<string, string> = {
  queued: "排队中",
  running: "正在生成",
  checking: "检查中",
  completed: "已完成",
  failed: "原任务未完成",
  cancelled: "已取消",
};

/** A role's label, or the raw role when it is outside the table. */
export function role_label(role: string): string {
  return Object.hasOwn(RoleLabels, role) ? RoleLabels[role] : role;
}

/** A time as a zh-CN date; an absent time reads "未开通". */
export function format_day(time: number | null | undefined): string {
  if (typeof time !== "number" || !Number.isFinite(time)) return "未开通";
  return new Date(time).toLocaleDateString("zh-CN");
}
