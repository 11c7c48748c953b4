// Reads how many topics a request asks for, so that a count the user never asked for is not
// submitted silently: counts of stores or accounts, counts of existing topics and counts with
// other words between them and the topic word are not read.

export type TopicCountReading =
  | { status: "none" }
  | { status: "count"; count: number }
  | { status: "conflict"; counts: number[] }
  | { status: "invalid"; counts: number[] };

const SEPARATORS = /[，,。！？!?；;、\n]/;
const COUNT = /(?<!\d)(-?\d+(?:\.\d+)?)(?!\d)\s*(条|个)/g;
const TOPIC_WORD = /选题|题目/;
const FILLER_LIMIT = 24;
const FILLER_WORDS = [
  "下周",
  "本周",
  "这周",
  "下星期",
  "本星期",
  "下个月",
  "本月",
  "这月",
  "今天",
  "明天",
  "后天",
  "周末",
  "近期",
  "适合",
  "可以",
  "可执行",
  "可",
  "能",
  "拍摄",
  "拍",
  "制作",
  "发布",
  "短视频",
  "视频",
  "内容",
  "门店",
  "账号",
  "小红书",
  "抖音",
  "不同",
  "分类",
  "原创",
  "新的",
  "新",
  "一周",
  "本地",
  "引流",
  "信任",
  "转化",
  "实用",
  "的",
  "用于",
  "用来",
  "给我",
];
const ALTERNATIVE = /(?<!\d)(-?\d+(?:\.\d+)?)(?!\d)\s*(?:条|个)\s*(?:或者|或|还是)\s*$/;
const EXISTING_MARK =
  /(?:(?:已经|已)(?:有|做|生成|发布|拍|完成)(?:了|过)?|(?:之前|以前)(?:有|做|生成|发布)(?:了|过)?|现有|原有|过去有|做过|发布过|旧)\s*$/;

function up_to_separator(text: string): string {
  const match = SEPARATORS.exec(text);
  return match ? text.slice(0, match.index) : text;
}

function after_last_separator(text: string): string {
  let start = 0;
  for (let index = 0; index < text.length; index += 1) if (SEPARATORS.test(text[index])) start = index + 1;
  return text.slice(start);
}

/** Whether the words between a count and its topic word are only filler words. */
function only_filler(filler: string): boolean {
  let rest = filler.replace(/\s/g, "");
  while (rest !== "") {
    const word = FILLER_WORDS.find((candidate) => rest.startsWith(candidate));
    if (word === undefined) return false;
    rest = rest.slice(word.length);
  }
  return true;
}

export function parse_topic_count(text: string): TopicCountReading {
  const collected: string[] = [];
  for (const match of text.matchAll(COUNT)) {
    const [whole, number, unit] = match;
    const after = up_to_separator(text.slice(match.index + whole.length));
    const topic = TOPIC_WORD.exec(after);
    if (!topic || topic.index > FILLER_LIMIT) continue;
    const filler = after.slice(0, topic.index);
    if (!only_filler(filler)) continue;
    if (unit === "个" && (filler.includes("门店") || filler.includes("账号"))) continue;
    let before = after_last_separator(text.slice(0, match.index));
    const alternatives: string[] = [];
    for (let found = ALTERNATIVE.exec(before); found; found = ALTERNATIVE.exec(before)) {
      alternatives.unshift(found[1]);
      before = before.slice(0, found.index);
    }
    if (EXISTING_MARK.test(before)) continue;
    collected.push(...alternatives, number);
  }
  if (collected.length === 0) return { status: "none" };
  const counts = [...new Set(collected.map(Number))];
  if (counts.some((count) => !Number.isSafeInteger(count) || count < 1 || count > 200)) {
    return { status: "invalid", counts };
  }
  return counts.length > 1 ? { status: "conflict", counts } : { status: "count", count: counts[0] };
}
