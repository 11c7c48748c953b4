import { is_text } from "../native/reply_guards";
// The versioned JSON texts of the four data editors. A figure is always a text ("" = unknown);
// a stored text that does not read as the format is kept whole in `legacyNotes` of a blank value.
// Nothing here computes or corrects a figure.

type Json = Record<string, unknown>;

function is_object(value: unknown): value is Json {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function has_texts(value: Json, keys: readonly string[]): boolean {
  return keys.every((key) => is_text(value[key]));
}

function has_exactly(value: Json, keys: readonly string[]): boolean {
  const own = Object.keys(value);
  return own.length === keys.length && keys.every((key) => Object.hasOwn(value, key));
}

/** Compact JSON, non-ASCII characters as themselves. */
export function write_value(value: Json): string {
  return JSON.stringify(value);
}

export interface DataFormat<V extends Json> {
  blank: () => V;
  reads: (value: Json) => boolean;
}

/** The value an editor shows for a stored text: the parsed value when it reads, else a blank
 *  value carrying the whole stored text as its legacy notes. */
export function read_value<V extends Json>(format: DataFormat<V>, stored: string): V {
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    parsed = undefined;
  }
  if (is_object(parsed) && format.reads(parsed)) return parsed as V;
  return { ...format.blank(), legacyNotes: stored };
}

// --- audience

export const AUDIENCE_DIMENSIONS = ["内容", "人群", "地域", "年龄", "性别"] as const;

export interface AudienceRow extends Json {
  dimension: string;
  label: string;
  percent: string;
}
export interface AudienceValue extends Json {
  version: 1;
  period: string;
  legacyNotes: string;
  rows: AudienceRow[];
}

export const audience_row = (dimension: string): AudienceRow => ({ dimension, label: "", percent: "" });

export const AUDIENCE_FORMAT: DataFormat<AudienceValue> = {
  blank: () => ({ version: 1, period: "", legacyNotes: "", rows: ["内容", "人群", "地域"].map(audience_row) }),
  reads: (value) =>
    value.version === 1 &&
    has_texts(value, ["period", "legacyNotes"]) &&
    Array.isArray(value.rows) &&
    value.rows.every(
      (row) =>
        is_object(row) &&
        (AUDIENCE_DIMENSIONS as readonly unknown[]).includes(row.dimension) &&
        has_texts(row, ["label", "percent"]),
    ),
};

// --- competitors

export const COMPETITOR_TEXT_KEYS = ["name", "followers", "direction", "frequency", "offers"] as const;
const COMPETITOR_KEYS = [...COMPETITOR_TEXT_KEYS, "videos"];
export const WORK_KEYS = ["title", "views", "content"] as const;
export const MOST_COMPETITORS = 10;
export const MOST_WORKS = 20;

export interface CompetitorWork extends Json {
  title: string;
  views: string;
  content: string;
}
export interface Competitor extends Json {
  name: string;
  followers: string;
  direction: string;
  frequency: string;
  offers: string;
  videos: CompetitorWork[];
}
export interface CompetitorValue extends Json {
  version: 1;
  period: string;
  rows: Competitor[];
  legacyNotes: string;
}

export const blank_competitor = (): Competitor => ({
  name: "",
  followers: "",
  direction: "",
  frequency: "",
  offers: "",
  videos: [],
});
export const blank_work = (): CompetitorWork => ({ title: "", views: "", content: "" });

function reads_work(work: unknown): boolean {
  return is_object(work) && has_exactly(work, WORK_KEYS) && has_texts(work, WORK_KEYS);
}

function reads_competitor(row: unknown): boolean {
  return (
    is_object(row) &&
    has_exactly(row, COMPETITOR_KEYS) &&
    has_texts(row, COMPETITOR_TEXT_KEYS) &&
    Array.isArray(row.videos) &&
    row.videos.length <= MOST_WORKS &&
    row.videos.every(reads_work)
  );
}

// Stricter than the other formats: an extra key anywhere makes the whole text unreadable.
export const COMPETITOR_FORMAT: DataFormat<CompetitorValue> = {
  blank: () => ({ version: 1, period: "", rows: [blank_competitor()], legacyNotes: "" }),
  reads: (value) =>
    has_exactly(value, ["version", "period", "rows", "legacyNotes"]) &&
    value.version === 1 &&
    has_texts(value, ["period", "legacyNotes"]) &&
    Array.isArray(value.rows) &&
    value.rows.length >= 1 &&
    value.rows.length <= MOST_COMPETITORS &&
    value.rows.every(reads_competitor),
};

// --- funnel counts

export const FUNNEL_COUNTS: ReadonlyArray<{ key: string; label: string }> = [
  { key: "followers", label: "当前粉丝人数" },
  { key: "views", label: "作品播放次数" },
  { key: "profileVisits", label: "主页访问人数" },
  { key: "enquiries", label: "私信咨询人数" },
  { key: "appointments", label: "预约人数" },
  { key: "visits", label: "到店人数" },
  { key: "customers", label: "成交顾客人数" },
];

export interface FunnelValue extends Json {
  version: 1;
  period: string;
  legacyNotes: string;
  counts: Record<string, string>;
}

export const FUNNEL_FORMAT: DataFormat<FunnelValue> = {
  blank: () => ({
    version: 1,
    period: "",
    legacyNotes: "",
    counts: Object.fromEntries(FUNNEL_COUNTS.map(({ key }) => [key, ""])),
  }),
  reads: (value) =>
    value.version === 1 &&
    has_texts(value, ["period", "legacyNotes"]) &&
    is_object(value.counts) &&
    has_texts(
      value.counts,
      FUNNEL_COUNTS.map(({ key }) => key),
    ),
};

// --- video table

export const VIDEO_FIGURES: ReadonlyArray<{ key: string; label: string }> = [
  { key: "views", label: "播放量" },
  { key: "likes", label: "点赞数" },
  { key: "comments", label: "评论数" },
  { key: "shares", label: "分享数" },
  { key: "saves", label: "收藏数" },
  { key: "newFollowers", label: "新增粉丝" },
  { key: "enquiries", label: "咨询人数" },
  { key: "visits", label: "到店人数" },
  { key: "orders", label: "成交单数" },
  { key: "completionRate", label: "完播率（%）" },
];

export type VideoRow = Record<string, string>;
export interface VideoTableValue extends Json {
  version: 1;
  rows: VideoRow[];
  legacyNotes: string;
}

const VIDEO_ROW_KEYS = ["topic", "date", ...VIDEO_FIGURES.map(({ key }) => key)];

export const blank_video_row = (): VideoRow => Object.fromEntries(VIDEO_ROW_KEYS.map((key) => [key, ""]));

export const VIDEO_TABLE_FORMAT: DataFormat<VideoTableValue> = {
  blank: () => ({ version: 1, rows: [blank_video_row()], legacyNotes: "" }),
  reads: (value) =>
    value.version === 1 &&
    is_text(value.legacyNotes) &&
    Array.isArray(value.rows) &&
    value.rows.every((row) => is_object(row) && has_texts(row, VIDEO_ROW_KEYS)),
};

/** The text a number input hands over: its text when it holds a valid number, else "". */
export function figure_text(input: HTMLInputElement): string {
  return input.validity.badInput || Number.isNaN(input.valueAsNumber) ? "" : input.value;
}
