import type { ExportPage } from "./account_export";

export type PersonalItemKind = "profile" | "task" | "note";
export type PersonalItem = {
  kind: PersonalItemKind;
  id: string;
  title: string;
  summary: string;
  created: number | null;
};

type Waiting = { parts: number; next: number; bytes: number; fragments: string[] };

const LARGEST_ITEM_BYTES = 16_777_216;
const TEXT_RECORD_MALFORMED = "个人资料分卷关联不正确，请重新读取。";
const TEXT_PART_OUT_OF_ORDER = "个人资料分卷顺序不完整，请重新读取。";
const TEXT_ITEM_TOO_LARGE = "这条记录超过页面读取上限，请先分卷导出查看。";
const TEXT_ITEM_MISMATCH = "个人资料与删除目标不一致，请重新读取。";

const ID_PREFIXES: Partial<Record<PersonalItemKind, string>> = { profile: "profile:", note: "note:" };

function text_or(value: unknown, fallback: string): string {
  return typeof value === "string" && value.trim() !== "" ? value : fallback;
}

function describe(
  kind: PersonalItemKind,
  id: string,
  item: Record<string, unknown>,
  tool_name: (moduleId: unknown) => string,
): PersonalItem {
  let title: string;
  let summary = "";
  if (kind === "profile") {
    title = text_or(item.name, "门店与账号资料");
  } else if (kind === "task") {
    title = text_or(tool_name(item.moduleId), "工具任务");
    summary = text_or(item.result, typeof item.status === "string" ? item.status : "");
  } else {
    title = text_or(item.content, "未填写正文的学习笔记");
    summary = typeof item.bottleneck === "string" ? item.bottleneck : "";
  }
  return {
    kind,
    id,
    title: title.slice(0, 80),
    summary: summary.slice(0, 120),
    created: typeof item.created === "number" ? item.created : null,
  };
}

// Joins the exported fragments of profiles, tasks or notes, page by page, into the personal
// items the user may delete.
export function record_fragment_assembler(
  kind: PersonalItemKind,
  tool_name: (moduleId: unknown) => string = () => "工具任务",
) {
  const waiting = new Map<string, Waiting>();
  const encoder = new TextEncoder();
  const prefix = ID_PREFIXES[kind];

  const complete = (record_id: string, text: string): PersonalItem => {
    const target = prefix ? record_id.slice(record_id.indexOf(":") + 1) : record_id;
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      throw new Error(TEXT_RECORD_MALFORMED);
    }
    const document = parsed as Record<string, unknown> | null;
    const item = (kind === "profile" ? (document?.type === "profile" ? document.record : undefined) : parsed) as
      Record<string, unknown> | null | undefined;
    if (typeof item !== "object" || item === null || item.id !== target) throw new Error(TEXT_ITEM_MISMATCH);
    return describe(kind, target, item, tool_name);
  };

  const push = (page: ExportPage): PersonalItem[] => {
    const items: PersonalItem[] = [];
    for (const entry of page.records) {
      const record = (entry ?? {}) as Record<string, unknown>;
      if (prefix && !(typeof record.id === "string" && record.id.startsWith(prefix))) continue;
      const { id, part, parts, data } = record;
      if (
        typeof id !== "string" ||
        record.encoding !== "utf8-json" ||
        !Number.isInteger(part) ||
        !Number.isInteger(parts) ||
        (part as number) < 1 ||
        (part as number) > (parts as number) ||
        typeof data !== "string"
      ) {
        throw new Error(TEXT_RECORD_MALFORMED);
      }
      const entry_state = waiting.get(id) ?? { parts: parts as number, next: 1, bytes: 0, fragments: [] };
      if (entry_state.parts !== parts || entry_state.next !== part) throw new Error(TEXT_PART_OUT_OF_ORDER);
      entry_state.bytes += encoder.encode(data).length;
      if (entry_state.bytes > LARGEST_ITEM_BYTES) throw new Error(TEXT_ITEM_TOO_LARGE);
      entry_state.fragments.push(data);
      entry_state.next += 1;
      if (part !== parts) {
        waiting.set(id, entry_state);
        continue;
      }
      waiting.delete(id);
      items.push(complete(id, entry_state.fragments.join("")));
    }
    return items;
  };

  return { hasPartial: () => waiting.size > 0, push };
}
