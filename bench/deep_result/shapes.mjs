// This round's shapes, each made by a small function as runs (cases.mjs: a piece, how often, whether
// numbered): reports with a note and a reference in every paragraph, long tables and code blocks,
// chapters by the hundred, everyday and short-section reports of several MiB, packed headings and a
// flat list with nested items.

import { resultText } from "../large_result/fixture.mjs";

const MiB = 1 << 20;
/** A piece's UTF-8 size, "{i}" counted as `digits` digits. */
const bytesOf = (piece, digits = 5) =>
  Buffer.byteLength(piece.replaceAll("{i}", "9".repeat(digits)));
/** How often `piece` goes into about `bytes` (its numbers counted as five digits). */
export const timesFor = (piece, bytes) => Math.round(bytes / bytesOf(piece));
/** Each "{i}" of `piece` as the run's numbers take it, summed over `times`: the exact size. */
function runBytes(piece, times) {
  const marks = piece.split("{i}").length - 1;
  let digits = 0;
  for (let width = 1, from = 0; from < times; width += 1) {
    const to = Math.min(times, 10 ** width);
    digits += (to - from) * width;
    from = to;
  }
  return (
    times * Buffer.byteLength(piece.replaceAll("{i}", "")) + marks * digits
  );
}

export const END_LINE = "\n\n本结果到此结束，末行";
const FILLER = "门店客流与复购需要持续跟进，核对价格与库存，每周复盘一次。";
// `head` and then filler characters up to `bytes` in all ("{i}" counted as five digits).
function padded(head, bytes, tail = "") {
  let text = head;
  for (let at = 0; bytesOf(text + tail) < bytes; at += 1)
    text += FILLER[at % FILLER.length];
  return text + tail;
}

/** Paragraphs of about `bytes` in all, each with a footnote and a reference link, their
 *  definitions at the end: the notes are listed after the text's last line, the last note is what
 *  the page draws last. */
export function notedReport(bytes) {
  const paragraph = padded(
    "第{i}段：",
    140,
    "，见[资料{i}][r{i}]与注释[^{i}]。\n\n",
  );
  const link = "[r{i}]: https://example.com/report/{i}\n";
  const note = "[^{i}]: 注释{i}，出处与说明。\n\n";
  let times = 1;
  while (runBytes(paragraph + link + note, times) < bytes) times += 1;
  return {
    runs: [
      [paragraph, times, true],
      [link, times, true],
      ["\n", 1],
      [note, times, true],
    ],
    end: `注释${times - 1}，出处与说明。`,
  };
}

/** A table of `rows` rows of five columns, each row about 30 characters. */
export const tableRuns = (rows) => [
  [
    "| 日期 | 门店 | 客流 | 成交 | 客单价 |\n| --- | --- | ---: | ---: | ---: |\n",
    1,
  ],
  ["| 第{i}天 | 门店 | 820 | 12 | 9 |\n", rows, true],
  [END_LINE, 1],
];

/** One fenced code block of at least `chars` characters. */
export function codeBlockRuns(chars) {
  const line = "let rows = load(store, 120); // 门店客流\n";
  return [
    ["```js\n", 1],
    [line, Math.ceil(chars / line.length)],
    ["```", 1],
    [END_LINE, 1],
  ];
}

/** About `bytes` of report in `chapters` level-2 chapters (paragraphs, lists, tables). */
export const chaptersRuns = (bytes, chapters) => [
  [resultText(bytes, chapters), 1],
  [END_LINE, 1],
];

// One section of an everyday report: a heading, a paragraph with emphasis, code and a link, a
// two-row table, a numbered list with a nested list, a quote, a three-line code block and a
// thematic break.
function everydaySection(bytes) {
  const PARAGRAPH = "{paragraph}";
  const section = [
    "## 第{i}节 门店日报",
    PARAGRAPH,
    "| 项目 | 数量 |\n| --- | ---: |\n| 玫瑰 | 120 |\n| 百合 | 60 |",
    "1. 早市补货\n   - 检查花材\n   - 记录损耗\n2. 午间整理订单",
    "> 顾客反馈：包装好看，配送准时。",
    "```\n库存 = 120\n损耗 = 5\n合计 = 115\n```",
    "---",
    "",
  ].join("\n\n");
  const paragraph = padded(
    "今天客流**稳中有升**，收银显示 `合计 1280 元`，详见[日报](https://example.com/daily/{i})，",
    bytes - bytesOf(section.replace(PARAGRAPH, ""), 4),
    "。",
  );
  return section.replace(PARAGRAPH, paragraph);
}

/** An everyday report of `sections` sections, about `bytes` in all. */
export function everydayRuns(sections, bytes) {
  const section = everydaySection(Math.floor(bytes / sections));
  return [
    [section, sections, true],
    [END_LINE, 1],
  ];
}

/** A report of short sections (a heading, a paragraph, a two-item list) of about `bytes`. */
export function shortSectionsRuns(bytes) {
  const section = "## 第{i}节\n\n" + FILLER + "\n\n- 补货\n- 盘点\n\n";
  return [
    [section, timesFor(section, bytes), true],
    [END_LINE, 1],
  ];
}

/** The same runs with CRLF line ends. */
export const withCrlf = (runs) =>
  runs.map(([piece, ...rest]) => [piece.replaceAll("\n", "\r\n"), ...rest]);

/** A flat list of `items` items, each with two nested items. */
export const nestedListRuns = (items) => [
  ["- 第{i}项\n  - 子项甲\n  - 子项乙\n", items, true],
  [END_LINE, 1],
];

/** `count` headings, one a line, no blank line between. */
export const packedHeadingsRuns = (count) => [
  ["## 标题{i}\n", count, true],
  [END_LINE, 1],
];

/** A text whose UTF-8 size is exactly `bytes`: short sections numbered, then "末" to the size. */
export function exactBytesText(bytes) {
  const section = "## 第{i}节\n\n" + FILLER + "\n\n";
  const end = "\n\n本结果到此结束，末行";
  let times = Math.floor(
    (bytes - Buffer.byteLength(end)) / bytesOf(section, 1),
  );
  while (runBytes(section, times) + Buffer.byteLength(end) > bytes) times -= 1;
  const rest = bytes - runBytes(section, times) - Buffer.byteLength(end);
  // Single bytes make up the rest, on a line of their own before the end.
  return [
    [section, times, true],
    ["x".repeat(rest), 1],
    [end, 1],
  ];
}

export { MiB };
