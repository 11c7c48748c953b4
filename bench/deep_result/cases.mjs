// Results the page once froze on: nesting far deeper than is read as Markdown, one line far longer
// than is read, and a long nested list. Each text is runs of a repeated piece, so that a bare page can make the same
// text itself.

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
];

/** The cases to run: all, or those numbered (from 1) in $DEEP_RESULT_CASES, e.g. "1,4". */
export const CASES = process.env.DEEP_RESULT_CASES
  ? process.env.DEEP_RESULT_CASES.split(",").map(
      (number) => ALL_CASES[Number(number) - 1],
    )
  : ALL_CASES;

export const textOf = (runs) =>
  runs.map(([piece, times]) => piece.repeat(times)).join("");

/** The completed task the service holds for a case. */
export function caseTask(bench) {
  return completedTask("deep-result", textOf(bench.runs));
}
