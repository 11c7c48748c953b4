// Results the page once froze on: nesting far deeper than is read as Markdown, one line far longer
// than is read, a long nested list, and the shapes of texts whose reading or drawing held the window
// (each at the size it was found at), up to a text of ordinary chapters near the 8 MiB reply cap;
// then the shapes a member met after the reader was moved off the page (an everyday table, long
// reports printed or read with CRLF line ends, notes, definitions and names by the ten thousand) and
// an ordinary result of 10 KB, opened three times for a middle value.
// Each text is runs of a repeated piece, so that a bare page can make the same text itself; a run
// marked `numbered` puts each repetition's number in place of "{i}". A text ends in a sentence of
// its own, the last characters the watch looks for on screen, unless the case names `end`: what the
// page draws last (a text's notes are listed after its last line); a case naming `begin` is on screen
// once those first words are (else once its first element is laid out). A case marked `middle` is also
// left with its middle in view; one marked `print` is printed too (app.mjs print).

import { shown } from "../../tests/service/task_progress.js";
import { resultText } from "../large_result/fixture.mjs";
import { completedTask } from "../large_result/measure.mjs";
import {
  chaptersRuns,
  END_LINE,
  codeBlockRuns,
  everydayRuns,
  MiB,
  nestedListRuns,
  notedReport,
  packedHeadingsRuns,
  shortSectionsRuns,
  tableRuns,
  timesFor,
  withCrlf,
} from "./shapes.mjs";

const SENTENCE =
  "门店客流与复购需要持续跟进，**重点**核对价格与库存，每周复盘一次，记录顾客反馈并调整陈列。";

// Sentences, then "末" to `chars` characters: one line, no line feed.
function longLine(chars) {
  const times = Math.floor((chars - 1) / SENTENCE.length);
  return [
    [SENTENCE, times],
    ["末", chars - times * SENTENCE.length],
  ];
}

// A week of a shop's report, about 1,050 characters: a heading, paragraphs, a small table, a list.
const WEEK = [
  "## 第{i}周 门店经营复盘",
  SENTENCE.repeat(12),
  "| 指标 | 本周 | 上周 |\n| --- | ---: | ---: |\n| 到店人次 | 820 | 780 |\n| 成交单数 | 126 | 120 |",
  "- 橱窗换上当季花束\n- 周末加派一名店员\n- 给老顾客发预订提醒\n- 闭店前清点存量",
  SENTENCE.repeat(6),
].join("\n\n");

/** One section of an everyday report, numbered: a heading, paragraphs, a small table, a list, a
 *  quote, code. */
export const REPORT_SECTION = [
  "## 第{i}节 经营要点",
  SENTENCE.repeat(3),
  "| 项目 | 数量 | 备注 |\n| --- | ---: | --- |\n| 玫瑰 | 120 | 当日到货 |\n| 百合 | 60 | 需醒花 |",
  "- 早市：补货并检查花材\n- 午间：整理订单\n  - 确认配送时间",
  `> 顾客反馈：${SENTENCE}`,
  "```\n库存 = 120\n损耗 = 5\n```",
  "",
].join("\n\n");
/** An everyday report of 6 MiB, as runs. */
export const EVERYDAY_6_MIB = [
  [REPORT_SECTION, timesFor(REPORT_SECTION, 6 * MiB), true],
  [END_LINE, 1],
];

/** An everyday result of 10 KB: five sections of paragraphs, lists and a small table. */
export const ORDINARY = {
  name: "an ordinary result of 10 KB",
  begin: "经营要点",
  runs: [
    [resultText(10_240, 5), 1],
    [END_LINE, 1],
  ],
  rounds: 3,
};

const ALL_CASES = [
  {
    name: "a list 5,000 deep",
    runs: [
      ["- ", 5_000],
      ["末行", 1],
    ],
  },
  {
    name: "a quote 5,000 deep",
    runs: [
      ["> ", 5_000],
      ["末行", 1],
    ],
  },
  {
    name: "100,000 [ then 100,000 ]",
    runs: [
      ["[", 100_000],
      ["]", 100_000],
    ],
  },
  {
    name: "one line of 2,000,000 characters",
    begin: "门店客流与复购",
    runs: longLine(2_000_000),
  },
  {
    name: "a list of 8,000 lines nested 4 deep",
    begin: "第一层",
    runs: [
      ["- 第一层\n  - 第二层\n    - 第三层\n      - 第四层\n", 2_000],
      ["\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "*a_ repeated 5,000 times",
    runs: [
      ["*a_", 5_000],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "20,000 inline code spans",
    runs: [
      ["`行内代码` ", 20_000],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "20,000 autolinks",
    runs: [
      ["<https://example.com/a/b/c> ", 20_000],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "50,000 links in one paragraph",
    runs: [
      ["[链接文字](https://example.com/abcdef) ", 50_000],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "100,000 inline HTML tags in one paragraph",
    runs: [
      ["<b>字</b>", 50_000],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "20,000 reference definitions with their references",
    runs: [
      ["见[说明{i}]。\n\n", 20_000, true],
      ["[说明{i}]: https://example.com/{i}\n", 20_000, true],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "20,000 footnotes with their references",
    runs: [
      ["正文[^{i}]。\n\n", 20_000, true],
      ["[^{i}]: 注释{i}\n\n", 20_000, true],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "one table, 5 columns × 50,000 rows",
    runs: [
      ["| 甲 | 乙 | 丙 | 丁 | 戊 |\n| - | - | - | - | - |\n", 1],
      ["| 门店 | 客流 | 复购 | 价格 | 库存 |\n", 50_000],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "one HTML block of 5 MiB",
    begin: "块里的一行文字",
    runs: [
      ["<div>\n", 1],
      ["块里的一行文字，没有空行 abc\n", 127_000],
      ["</div>\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "200,000 headings with no blank line",
    runs: [
      ["## 标题文字\n", 200_000],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "a list of 20,000 items",
    begin: "列表项目",
    runs: [
      ["- 列表项目\n", 20_000],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "500 lines of 240 open direction marks",
    runs: [
      ["\u202b".repeat(120) + "\u202e".repeat(120) + "一行文字\n", 500],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "lists 30 deep and quotes 31 deep over 5,000 lines",
    begin: "列表项",
    runs: [
      [
        Array.from(
          { length: 30 },
          (_, depth) => "  ".repeat(depth) + "- 列表项\n",
        ).join(""),
        84,
      ],
      ["\n", 1],
      [
        Array.from(
          { length: 31 },
          (_, depth) => ">".repeat(depth + 1) + " 引文\n",
        ).join(""),
        80,
      ],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  {
    name: "ordinary chapters near the 8 MiB cap",
    begin: "经营要点",
    runs: [
      [
        `## 第{i}章 经营要点\n\n${SENTENCE.repeat(8)}\n\n- 早市：补货\n- 午间：整理订单\n\n`,
        7_000,
        true,
      ],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
  ORDINARY,
  {
    name: "a table of 120 rows",
    runs: [
      [
        "| 日期 | 门店 | 客流 | 成交 | 客单价 |\n| --- | --- | ---: | ---: | ---: |\n",
        1,
      ],
      ["| 第{i}天 | 春熙路店 | 820 | 126 | 98 |\n", 120, true],
      [END_LINE, 1],
    ],
  },
  {
    name: "a weekly report of 90 sections",
    runs: [
      [WEEK + "\n\n", 90, true],
      [END_LINE, 1],
    ],
    print: true,
  },
  {
    name: "a weekly report of 200 sections",
    runs: [
      [WEEK + "\n\n", 200, true],
      [END_LINE, 1],
    ],
    print: true,
  },
  {
    name: "a weekly report of 2 MB",
    runs: [
      [WEEK + "\n\n", timesFor(WEEK, 2_000_000), true],
      [END_LINE, 1],
    ],
    print: true,
  },
  {
    name: "150 pieces of link definitions in the middle, left in view",
    runs: [
      [SENTENCE + "\n\n", 6_000],
      ["[定义{i}]: https://example.com/{i}\n", 9_000, true],
      ["\n" + SENTENCE + "\n\n", 6_000],
      [END_LINE, 1],
    ],
    middle: true,
  },
  {
    name: "a footnote defined early, the text ending in a long line",
    runs: [
      ["正文[^注]。\n\n[^注]: 注释的文字在这里\n\n", 1],
      [SENTENCE + "\n\n", 12_000],
      ...longLine(20_000),
    ],
  },
  {
    name: "an open direction isolate before &amp; and &copy;",
    runs: [
      ["\u2067一行文字 &amp;\n\n\u2068又一行 &copy;", 1],
      [END_LINE, 1],
    ],
  },
  {
    name: "a code block of one 20,500-character line, then # load rows",
    runs: [
      ["```sql\n", 1],
      ["select 1, ", 2_050],
      ["\n```\n\n# load rows\n", 1],
      [END_LINE, 1],
    ],
  },
  {
    name: "5,000 link references, their definitions at the end",
    runs: [
      ["见[资料{i}]。\n\n", 5_000, true],
      ["[资料{i}]: https://example.com/{i}\n", 5_000, true],
      [END_LINE, 1],
    ],
  },
  {
    name: "an everyday report of 6 MiB",
    begin: "经营要点",
    runs: EVERYDAY_6_MIB,
  },
  {
    name: "an everyday report of 6 MiB with CRLF line ends",
    runs: withCrlf(EVERYDAY_6_MIB),
  },
  {
    name: "20,000 paragraphs each with a footnote, 2.6 MiB",
    runs: [
      [SENTENCE.slice(0, 40) + "[^{i}]\n\n", 20_000, true],
      ["[^{i}]: 注释{i}\n\n", 20_000, true],
      [END_LINE, 1],
    ],
    end: "注释19999",
  },
  {
    name: "30,000 paragraphs each followed by its definition, 2.2 MiB",
    runs: [
      [
        "见[资料{i}]，门店客流复购。\n\n[资料{i}]: https://example.com/{i}\n\n",
        30_000,
        true,
      ],
      [END_LINE, 1],
    ],
  },
  {
    name: "400,000 distinct &name; references, 4 MiB",
    begin: "字符",
    runs: [
      ["&a{i}; &b{i}; &c{i}; &d{i}; 字符\n\n", 100_000, true],
      [END_LINE, 1],
    ],
  },
  {
    name: "1,000,000 one-character paragraphs",
    begin: "字",
    runs: [
      ["字\n\n", 1_000_000],
      [END_LINE, 1],
    ],
  },
  // This round's shapes (shapes.mjs).
  {
    name: "a 714 KB report, a note and a reference in every paragraph",
    ...notedReport(714_000),
  },
  { name: "a table of 20,000 rows", begin: "日期", runs: tableRuns(20_000) },
  {
    name: "a code block of 60,000 characters",
    runs: codeBlockRuns(60_000),
  },
  {
    name: "a code block of 600,000 characters",
    runs: codeBlockRuns(600_000),
  },
  {
    name: "2 MB in 100 chapters",
    runs: chaptersRuns(2_000_000, 100),
    chapters: true,
  },
  {
    name: "an everyday report of 7 MiB",
    runs: everydayRuns(14_000, 7 * MiB),
    chapters: true,
  },
  {
    name: "6 MiB of short sections",
    runs: shortSectionsRuns(6 * MiB),
    print: true,
  },
  {
    name: "6 MiB of short sections with CRLF line ends",
    runs: withCrlf(shortSectionsRuns(6 * MiB)),
  },
  {
    name: "a flat list of 20,000 items with nested items",
    runs: nestedListRuns(20_000),
  },
  { name: "50,000 packed headings", runs: packedHeadingsRuns(50_000) },
  {
    name: "a task reply of exactly 8 MiB",
    begin: "补货",
    runs: shortSectionsRuns(7 * MiB),
    replyBytes: 8 * MiB,
  },
  {
    name: "a result of 0.5 MiB saved as PDF",
    runs: everydayRuns(1_000, MiB / 2),
    pdf: true,
  },
  {
    name: "an HTML comment never closed, 5 MiB",
    runs: [
      ["<!-- 注释开始\n", 1],
      ["块里的一行文字 abc\n", timesFor("块里的一行文字 abc\n", 5 * MiB)],
      [END_LINE, 1],
    ],
  },
];

/** The cases to run: all, or those numbered (from 1) in $DEEP_RESULT_CASES, e.g. "1,4"; a case
 *  with `rounds` as many times. */
export const CASES = (
  process.env.DEEP_RESULT_CASES
    ? process.env.DEEP_RESULT_CASES.split(",").map(
        (number) => ALL_CASES[Number(number) - 1],
      )
    : ALL_CASES
).flatMap((bench) => Array(bench.rounds ?? 1).fill(bench));

/** A run's text: its piece `times` over, numbered where the run says so. */
export function runText([piece, times, numbered]) {
  if (!numbered) return piece.repeat(times);
  return Array.from({ length: times }, (_, index) =>
    piece.replaceAll("{i}", String(index)),
  ).join("");
}

export const textOf = (runs) => runs.map(runText).join("");

/** What the watch looks for at the page's end. */
export const endOf = (bench) => bench.end ?? textOf(bench.runs).slice(-8);

// A task id as the service makes them: the print asks the service for the text by it.
export const TASK_ID = "5d0c2a7e-8b1f-4c3e-9a6d-2f4e1b7c0a93";

/** The completed task the service holds for a case. */
export function caseTask(bench) {
  return completedTask(TASK_ID, textOf(bench.runs));
}

/** Pads `task`'s result before its last line so that the service's reply holding it is `bytes`
 *  long exactly: a paragraph of "x" (one byte each in JSON). */
export function fillReply(task, bytes) {
  const size = () => Buffer.byteLength(JSON.stringify(shown(task)));
  const at = task.result.lastIndexOf(END_LINE);
  // The paragraph's two line ends take four bytes in JSON.
  const padding = bytes - size() - 4;
  task.result = `${task.result.slice(0, at)}\n\n${"x".repeat(padding)}${task.result.slice(at)}`;
  if (size() !== bytes)
    throw new Error(`the reply is ${size()} bytes, not ${bytes}`);
}
