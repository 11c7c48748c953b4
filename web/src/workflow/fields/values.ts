// The shapes in which step fields hold their values while the member edits, and the lenient
// readers every step panel uses on values that come from drafts or from the service.

/** One form's values, keyed by field key. Values arrive from drafts and service records, so
 *  every reader goes through the coercions below. */
export type FormValues = Record<string, unknown>;

export interface SourceMaterial {
  content?: string;
  description?: string;
  period?: string;
  unit?: string;
  limitations?: string;
}

export type MetricKey =
  "localShare" | "completionRate" | "conversionCount" | "conversionRate" | "views" | "likes" | "comments" | "shares";

export interface MetricsValue {
  period?: string;
  source?: string;
  conversionBasis?: string;
  actual?: Partial<Record<MetricKey, string>>;
}

export interface MetricRow {
  key: MetricKey;
  label: string;
  unit: "%" | "人" | "次";
}

export const MetricTable: readonly MetricRow[] = [
  { key: "localShare", label: "同城流量占比", unit: "%" },
  { key: "completionRate", label: "完播率", unit: "%" },
  { key: "conversionCount", label: "转化数量", unit: "人" },
  { key: "conversionRate", label: "同口径转化率", unit: "%" },
  { key: "views", label: "播放", unit: "次" },
  { key: "likes", label: "点赞", unit: "次" },
  { key: "comments", label: "评论", unit: "次" },
  { key: "shares", label: "转发", unit: "次" },
];

/** An account described by hand (cost billing). */
export interface MatrixAccountMaterial {
  name: string;
  publicAccountRef?: string;
  accountType?: string;
  role: string;
  audience: string;
}

/** An authorised account chosen for the matrix (other billing). */
export interface MatrixAccountChoice {
  accountId: string;
  platform: string;
  accountType: string;
  role: string;
  audience: string;
}

/** An account the host offers for the matrix. */
export interface OfferedAccount {
  accountId: string;
  name: string;
  platform: string;
  platformLabel: string;
  accountType: string;
}

export function text_value(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  return "";
}

export function list_value(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

export function record_value(value: unknown): Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}
