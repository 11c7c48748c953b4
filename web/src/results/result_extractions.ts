// The useful parts of a structured result that a next tool can take over. Each reader gives
// nothing unless the result has exactly the form its tool writes.
import { is_filled_text, type TaskRecord, type ToolPrefill } from "./task_record";
import { is_record } from "../native/reply_guards";

export type TopicItem = { category: string; topic: string };
export type TopicChoice = { id: string; series: string; topic: string };
export type WeeklyDay = { day: string; topic: string; script: string };
export type EmployeeVersion = { employee: string; persona: string; angle: string; wording: string; scene: string };
export type BioChoice = { id: string; accountType: string; label: string; text: string };

const TOPIC_COUNT = 20;
const VIOLATION_NOTICE = "是，已收到违规通知";

function typed(task: TaskRecord, module_id: string, type: string): Record<string, unknown> | undefined {
  const data = task.result_data;
  return task.module_id === module_id && is_record(data) && data.type === type ? data : undefined;
}

function output_of(task: TaskRecord, module_id: string, type: string): Record<string, unknown> | undefined {
  const output = typed(task, module_id, type)?.output;
  return is_record(output) ? output : undefined;
}

function list_at(record: Record<string, unknown> | undefined, key: string): unknown[] | undefined {
  const value = record?.[key];
  return Array.isArray(value) ? value : undefined;
}

function text_at(record: Record<string, unknown>, key: string): string {
  const value = record[key];
  return typeof value === "string" ? value : "";
}

/** The 20 topics of a completed topic result, or nothing. */
export function read_topic_items(task: TaskRecord): TopicItem[] | undefined {
  if (task.status !== "completed") return undefined;
  const items = list_at(typed(task, "P07", "topics"), "items");
  if (!items || items.length !== TOPIC_COUNT) return undefined;
  if (!items.every((item) => is_record(item) && is_filled_text(item.category) && is_filled_text(item.topic))) {
    return undefined;
  }
  return items.map((item) => {
    const entry = item as { category: string; topic: string };
    return { category: entry.category, topic: entry.topic };
  });
}

export function script_for_handoff(task: TaskRecord): string | undefined {
  const video = output_of(task, "P16", "first-video")?.video;
  if (is_record(video) && is_filled_text(video.script)) return video.script;
  if (task.module_id !== "T02" && task.module_id !== "P08") return undefined;
  const script = output_of(task, task.module_id, "script")?.script;
  return is_filled_text(script) ? script : undefined;
}

export function storyboard_markdown(shots: Array<Record<string, string>>): string {
  return shots
    .map((shot, index) =>
      [
        `### 镜头 ${index + 1}`,
        "",
        `**时长：** ${shot.duration}`,
        "",
        `**画面内容：** ${shot.visual}`,
        "",
        `**口播文案：** ${shot.narration}`,
        "",
        `**拍摄提示：** ${shot.tip}`,
      ].join("\n"),
    )
    .join("\n\n");
}

export function storyboard_for_handoff(task: TaskRecord): string | undefined {
  const shots = list_at(output_of(task, "P09", "storyboard"), "shots");
  if (!shots || shots.length === 0) return undefined;
  const complete = shots.every(
    (shot) => is_record(shot) && ["duration", "visual", "narration", "tip"].every((key) => is_filled_text(shot[key])),
  );
  return complete ? storyboard_markdown(shots as Array<Record<string, string>>) : undefined;
}

export function outline_for_handoff(task: TaskRecord): string | undefined {
  const output = output_of(task, "P04", "benchmark");
  if (output?.mode !== "抄内容") return undefined;
  const outline = list_at(output, "outline");
  if (!outline || outline.length === 0) return undefined;
  if (
    !outline.every(
      (entry) => is_record(entry) && typeof entry.seconds === "string" && typeof entry.content === "string",
    )
  ) {
    return undefined;
  }
  return (outline as Array<{ seconds: string; content: string }>)
    .map((entry) => `${entry.seconds}秒：${entry.content}`)
    .join("\n");
}

export function weekly_days(task: TaskRecord): WeeklyDay[] | undefined {
  const days = list_at(output_of(task, "P19", "weekly"), "days");
  return days
    ?.filter(is_record)
    .map((day) => ({ day: text_at(day, "day"), topic: text_at(day, "topic"), script: text_at(day, "script") }));
}

export function competitor_topics(task: TaskRecord): TopicChoice[] {
  const topics = list_at(output_of(task, "C03", "competitors"), "topics") ?? [];
  return topics.flatMap((entry, index) =>
    is_record(entry) && typeof entry.title === "string" && typeof entry.approach === "string"
      ? [{ id: String(index), series: "本周选题", topic: `${entry.title}\n拍法：${entry.approach}` }]
      : [],
  );
}

export function difference_topics(task: TaskRecord): TopicChoice[] {
  const series = list_at(output_of(task, "C07", "difference"), "series") ?? [];
  return series.flatMap((entry, index) => {
    if (!is_record(entry) || typeof entry.direction !== "string" || !Array.isArray(entry.episodes)) return [];
    const direction = entry.direction;
    // Blank episodes are skipped; the others keep their positions in the stored list as ids.
    return entry.episodes.flatMap((episode, place) =>
      is_filled_text(episode) ? [{ id: `${index}:${place}`, series: direction, topic: episode }] : [],
    );
  });
}

export function employee_versions(task: TaskRecord): EmployeeVersion[] | undefined {
  const versions = list_at(output_of(task, "P14", "employees"), "versions");
  return versions?.filter(is_record).map((version) => ({
    employee: text_at(version, "employee"),
    persona: text_at(version, "persona"),
    angle: text_at(version, "angle"),
    wording: text_at(version, "wording"),
    scene: text_at(version, "scene"),
  }));
}

const BIO_KINDS = [
  { key: "personal", accountType: "个人号" },
  { key: "business", accountType: "企业认证号" },
];
const BIO_FIELDS = ["style", "who", "offer", "contact"];

export function bio_choices(task: TaskRecord): BioChoice[] | undefined {
  const output = output_of(task, "P05", "account-kit");
  const lists = BIO_KINDS.map(({ key }) => {
    const side = output?.[key];
    return is_record(side) ? list_at(side, "bios") : undefined;
  });
  const complete = lists.every(
    (bios) =>
      bios !== undefined &&
      bios.length === 3 &&
      bios.every((bio) => is_record(bio) && BIO_FIELDS.every((field) => is_filled_text(bio[field]))),
  );
  if (!complete) return undefined;
  return BIO_KINDS.flatMap(({ key, accountType }, side) =>
    (lists[side] as Array<Record<string, string>>).map((bio, index) => ({
      id: `${key}-${index}`,
      accountType,
      label: `${accountType} · ${bio.style}`,
      text: [bio.who, bio.offer, bio.contact].join("\n"),
    })),
  );
}

/** The appeal tool's prefill taken from a diagnosis. */
export function appeal_prefill(task: TaskRecord): ToolPrefill {
  if (task.module_id !== "P01") return {};
  const data = task.result_data;
  const base = is_record(data) && data.type === "diagnosis" && is_record(data.input) ? data.input : (task.input ?? {});
  const prefill: ToolPrefill = {};
  if (typeof base.accountReference === "string" && base.accountReference !== "") {
    prefill.content = base.accountReference;
  }
  if (base.violationNotice === VIOLATION_NOTICE) prefill.violationType = "收到违规通知";
  return prefill;
}
