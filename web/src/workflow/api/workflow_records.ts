// Small shared readers of workflow records and step outputs.
import { find_capability, is_capability_id } from "../catalogue/capabilities";
import { CAPABILITY_UNAVAILABLE_TEXT } from "../fields/metadata";
import { list_value, record_value, text_value } from "../fields/values";
import type { ScopeRef, StepOutput, WorkflowRecord } from "./records";

/** The one text that names a store profile and platform account. */
export function scope_key(scope: ScopeRef): string {
  return scope.profileId + ":" + scope.platformAccountId;
}

/** The record to keep: the held one only when it is the same workflow at a higher version. */
export function newer_workflow(held: WorkflowRecord | null, incoming: WorkflowRecord): WorkflowRecord {
  return held && held.id === incoming.id && held.version > incoming.version ? held : incoming;
}

export interface CandidateItem {
  id: string;
  title: string;
  detail: string;
  body: string;
}

export type CandidateKind = "topics" | "copies" | "positionings";

const POSITIONING_TITLES: Readonly<Record<string, string>> = {
  reach: "引流方案",
  conversion: "转化方案",
  persona: "人设方案",
};

const ID_FIELDS: Readonly<Record<CandidateKind, string>> = {
  topics: "topicId",
  copies: "copyVersionId",
  positionings: "variant",
};

function candidate(kind: CandidateKind, id: string, entry: Record<string, unknown>): CandidateItem {
  if (kind === "topics") {
    const points = list_value(entry.points).map(text_value).join("\n\n");
    return {
      id,
      title: text_value(entry.title),
      body: text_value(entry.hook) + "\n\n" + points,
      detail: `建议 ${text_value(entry.duration)} 秒 · ${text_value(entry.reason)}`,
    };
  }
  if (kind === "copies") {
    return {
      id,
      title: `${text_value(entry.duration)} 秒口播`,
      body: text_value(entry.text),
      detail: "请试读核对后选择，分镜只沿这一版继续。",
    };
  }
  const parts = ["summary", "customer", "content", "persona", "conversion"].map((key) => text_value(entry[key]));
  return {
    id,
    title: POSITIONING_TITLES[id] ?? "定位候选",
    body: parts.filter((part) => part !== "").join("\n\n"),
    detail: list_value(entry.scenarios).map(text_value).join("；"),
  };
}

/** The candidates of one kind in a list of entries (a step's output data, or a day's copies). */
export function candidates_of(entries: unknown, kind: CandidateKind): CandidateItem[] {
  return list_value(entries).flatMap((value) => {
    const entry = record_value(value);
    const id = text_value(entry[ID_FIELDS[kind]]);
    return id === "" ? [] : [candidate(kind, id, entry)];
  });
}

export function selection_candidates(output: StepOutput | undefined, kind: CandidateKind): CandidateItem[] {
  return candidates_of(record_value(output?.data)[kind], kind);
}

export function generation_origin_note(origin: unknown): string {
  const mode = record_value(origin).mode;
  if (mode === "simulation") return "合成演练结果，未调用真实模型。";
  if (mode === "model") return "AI 生成结果，请结合真实资料核对。";
  return "生成来源尚未确认，请核对任务记录。";
}

const ITEM_LABELS: Readonly<Record<string, string>> = {
  topic: "选题",
  copy: "口播",
  title: "标题",
  titles: "标题",
  tags: "话题",
  storyboard: "分镜",
  shots: "分镜",
  schedule: "发布建议",
  publication: "发布建议",
  cover: "封面文字方案",
};

export function deliverable_label(item: string): string {
  if (is_capability_id(item)) return find_capability(item)?.name ?? item;
  if (Object.hasOwn(ITEM_LABELS, item)) return ITEM_LABELS[item];
  if (/[\u3400-\u9fff]/.test(item)) return item;
  return "交付项目";
}

/** The capability's display name; an id this interface does not know reads as not available. */
export function capability_name(id: string): string {
  return find_capability(id)?.name ?? CAPABILITY_UNAVAILABLE_TEXT;
}
