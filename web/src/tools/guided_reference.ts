// The marker-block texts of the account and video reference fields: a marker line, then one
// block per filled item, each headed by its label between 【 and 】. Text without the marker is
// kept whole as the pasted text.

export interface ReferenceItem {
  key: string;
  block: string;
}

export interface ReferenceFormat {
  marker: string;
  items: readonly ReferenceItem[];
}

export type ReferenceRecord = Record<string, string>;

export const ACCOUNT_REFERENCE: ReferenceFormat = {
  marker: "【账号资料分项填写】",
  items: [
    { key: "profile", block: "主页昵称或简介" },
    { key: "recentContent", block: "最近主要拍什么" },
    { key: "recentMetrics", block: "近期播放和互动数据" },
    { key: "issues", block: "看见的其他问题" },
    { key: "sourceText", block: "直接粘贴或截图识别的文字" },
  ],
};

export const VIDEO_REFERENCE: ReferenceFormat = {
  marker: "【视频资料分项填写】",
  items: [
    { key: "sourceText", block: "完整文案或截图识别的文字" },
    { key: "opening", block: "开头说了或出现了什么" },
    { key: "body", block: "主要讲了或展示了什么" },
    { key: "ending", block: "结尾怎么收尾" },
    { key: "metrics", block: "可见的播放和互动数据" },
  ],
};

const header = (item: ReferenceItem) => "【" + item.block + "】";

function empty_record(format: ReferenceFormat): ReferenceRecord {
  return Object.fromEntries(format.items.map((item) => [item.key, ""]));
}

export function parse_guided_reference(stored: string, format: ReferenceFormat): ReferenceRecord {
  const record = empty_record(format);
  const text = stored.trim();
  if (text === "") return record;
  if (!text.startsWith(format.marker)) return { ...record, sourceText: stored };
  for (const item of format.items) {
    const found = text.indexOf(header(item));
    if (found === -1) continue;
    const start = found + header(item).length;
    const ends = format.items.map((other) => text.indexOf(header(other), start)).filter((at) => at !== -1);
    record[item.key] = text.slice(start, Math.min(text.length, ...ends)).trim();
  }
  return record;
}

export function format_guided_reference(format: ReferenceFormat, record: ReferenceRecord): string {
  const blocks = format.items
    .map((item) => ({ item, text: (record[item.key] ?? "").trim() }))
    .filter(({ text }) => text !== "")
    .map(({ item, text }) => header(item) + "\n" + text);
  return blocks.length === 0 ? "" : [format.marker, ...blocks].join("\n\n");
}

export type ReferenceKind = "account-reference" | "video-reference";

/** The field's text with recognised screenshot text added to its pasted text. */
export function merge_recognized_text(kind: ReferenceKind, current: string, recognized: string): string {
  const addition = recognized.trim();
  if (addition === "") return current;
  const format = kind === "account-reference" ? ACCOUNT_REFERENCE : VIDEO_REFERENCE;
  const record = parse_guided_reference(current, format);
  const earlier = record.sourceText ?? "";
  record.sourceText = earlier === "" ? addition : earlier + "\n\n" + addition;
  return format_guided_reference(format, record);
}
