// A step output whose data is exactly a topic list, shown as the list instead of its Markdown.
import { record_value } from "../workflow/fields/values";

export interface TopicEntry {
  topicId: string;
  title: string;
  hook: string;
  audience: string;
  points: string[];
  duration: number;
  priority: number;
  reason: string;
  category: "reach" | "trust" | "conversion";
}

export interface TopicListData {
  topics: TopicEntry[];
  categoryCounts: [number, number, number];
}

export const TopicCategoryLabels = { reach: "引流", trust: "信任", conversion: "转化" } as const;

const TEXT_KEYS = ["topicId", "title", "hook", "audience", "reason"] as const;
const NUMBER_KEYS = ["duration", "priority"] as const;

function is_topic(value: unknown): value is TopicEntry {
  const entry = record_value(value);
  if (entry !== value) return false;
  return (
    TEXT_KEYS.every((key) => typeof entry[key] === "string") &&
    NUMBER_KEYS.every((key) => typeof entry[key] === "number" && Number.isFinite(entry[key])) &&
    Array.isArray(entry.points) &&
    entry.points.every((point) => typeof point === "string") &&
    Object.hasOwn(TopicCategoryLabels, entry.category as string)
  );
}

export function topic_list_data(data: unknown): TopicListData | undefined {
  const fields = record_value(data);
  const keys = Object.keys(fields).sort();
  if (keys.length !== 2 || keys[0] !== "categoryCounts" || keys[1] !== "topics") return undefined;
  const { topics, categoryCounts } = fields;
  if (!Array.isArray(topics) || !topics.every(is_topic)) return undefined;
  if (!Array.isArray(categoryCounts) || categoryCounts.length !== 3) return undefined;
  if (!categoryCounts.every((count) => Number.isInteger(count))) return undefined;
  return fields as unknown as TopicListData;
}
