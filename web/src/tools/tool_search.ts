// Finding a tool by its words or by what the member wants done, and grouping what was found.
import type { ToolRecord } from "../results/task_record";
import { catalogue_entry, OTHER_GROUP, TOOL_GROUP_ORDER } from "../workflow/catalogue/tool_catalogue";

/** Phrases of things a member wants done, each with the tools that serve it, best first. */
export const TOOL_INTENTS: ReadonlyArray<{ pattern: RegExp; tools: readonly string[] }> = [
  { pattern: /第一[条个次].*(视频|作品)|第一次(发布|拍摄)|首[条个]视频/, tools: ["P16", "P07", "P08"] },
  { pattern: /拍视频|做短视频|开始做自媒体|开始做抖音/, tools: ["P16", "P07", "P08", "P09"] },
  { pattern: /不知道拍什么|拍什么|没选题|找选题|内容方向/, tools: ["P07", "P03"] },
  { pattern: /爆款口播(?:文案)?(?:生成)?|口播文案生成|写口播|口播稿|写文案|写脚本/, tools: ["P08"] },
  { pattern: /已有文案|文案写好了|怎么拍|如何拍摄|安排镜头/, tools: ["P09"] },
  { pattern: /怎么剪|剪视频|剪辑视频|剪映/, tools: ["P18"] },
  { pattern: /做封面|视频封面/, tools: ["P10"] },
  { pattern: /没人看|播放低|播放量低/, tools: ["C01", "P11", "P01"] },
  { pattern: /看数据|分析数据|复盘视频|视频效果/, tools: ["P11"] },
  { pattern: /没人买|没客户|没有客户|没转化/, tools: ["C02", "P12"] },
  { pattern: /回复顾客|回复客户|回私信|回评论/, tools: ["P12"] },
  { pattern: /预约|约到店/, tools: ["P21"] },
];

const POLITE_PREFIX = /^(?:(?:请)?帮我|我想|我要|我需要|想要|请)+/;

/** The query without white space, the listed punctuation and a leading run of polite prefixes. */
export function normalise_query(query: string): string {
  return query.replace(/[\s，。？！?!]/g, "").replace(POLITE_PREFIX, "");
}

export function search_tools<T extends ToolRecord>(tools: readonly T[], query: string): T[] {
  const trimmed = query.trim();
  if (trimmed === "") return [...tools];
  const normal = normalise_query(trimmed);
  const intent = TOOL_INTENTS.find((row) => row.pattern.test(normal));
  const scored = tools.map((tool, position) => {
    const text = (tool.name ?? "") + (tool.description ?? "");
    const rank = intent ? intent.tools.indexOf(tool.id) : -1;
    const matches = text.includes(trimmed) || (normal !== "" && text.includes(normal));
    return { tool, position, score: rank >= 0 ? 100 - rank : matches ? 10 : 0 };
  });
  return scored
    .filter((entry) => entry.score > 0)
    .sort((a, b) => b.score - a.score || a.position - b.position)
    .map((entry) => entry.tool);
}

function group_of(tool: ToolRecord): string {
  if (typeof tool.group === "string" && tool.group !== "") return tool.group;
  return catalogue_entry(tool.id)?.group ?? "";
}

export interface ToolGroup<T> {
  name: string;
  items: T[];
}

/** The search result under the directory's groups, in their fixed order, without empty groups. */
export function group_tools<T extends ToolRecord>(tools: readonly T[], query: string): ToolGroup<T>[] {
  const found = search_tools(tools, query);
  const known = new Set<string>(TOOL_GROUP_ORDER);
  const groups: ToolGroup<T>[] = TOOL_GROUP_ORDER.map((name) => ({
    name,
    items: found.filter((tool) => group_of(tool) === name),
  }));
  groups.push({ name: OTHER_GROUP, items: found.filter((tool) => !known.has(group_of(tool))) });
  return groups.filter((group) => group.items.length > 0);
}
