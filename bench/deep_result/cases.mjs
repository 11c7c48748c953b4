// Results the page once froze on: nesting far deeper than is read as Markdown, one line far longer
// than is read, a long nested list, and the shapes of texts whose reading or drawing held the window
// (each at the size it was found at), up to a text of ordinary chapters near the 8 MiB reply cap.
// Each text is runs of a repeated piece, so that a bare page can make the same text itself; a run
// marked `numbered` puts each repetition's number in place of "{i}". A text ends in a sentence of
// its own, the last characters the watch looks for on screen.

import { completedTask } from "../large_result/measure.mjs";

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
  { name: "one line of 2,000,000 characters", runs: longLine(2_000_000) },
  {
    name: "a list of 8,000 lines nested 4 deep",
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
    runs: [
      [
        `## 第{i}章 经营要点\n\n${SENTENCE.repeat(8)}\n\n- 早市：补货\n- 午间：整理订单\n\n`,
        7_000,
        true,
      ],
      ["\n\n本结果到此结束，末行", 1],
    ],
  },
];

/** The cases to run: all, or those numbered (from 1) in $DEEP_RESULT_CASES, e.g. "1,4". */
export const CASES = process.env.DEEP_RESULT_CASES
  ? process.env.DEEP_RESULT_CASES.split(",").map(
      (number) => ALL_CASES[Number(number) - 1],
    )
  : ALL_CASES;

/** A run's text: its piece `times` over, numbered where the run says so. */
export function runText([piece, times, numbered]) {
  if (!numbered) return piece.repeat(times);
  return Array.from({ length: times }, (_, index) =>
    piece.replaceAll("{i}", String(index)),
  ).join("");
}

export const textOf = (runs) => runs.map(runText).join("");

/** The completed task the service holds for a case. */
export function caseTask(bench) {
  return completedTask("deep-result", textOf(bench.runs));
}
