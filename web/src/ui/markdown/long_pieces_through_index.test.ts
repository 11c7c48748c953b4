import { describe, it } from "vitest";
import { repeat } from "./testing/markdown_shapes";
import { expect_pieces_drawn_as_whole } from "./testing/pieces_against_whole";

// Texts long enough to be read a piece at a time, of blocks that run over many pieces.
const LONG_SHAPES: Array<[string, string]> = [
  [
    "a table of 20,000 rows",
    "| 日期 | 渠道 | 播放量 |\n| --- | :-: | ---: |\n" +
      repeat(20_000, (i) => `| 12-${i % 30} | 渠道${i % 7} | ${i * 13} |`).join("\n"),
  ],
  [
    "a code block of more than 50,000 characters",
    "前言\n\n```py\n" + repeat(3_000, (i) => `    value_${i} = compute(${i})  # 行`).join("\n") + "\n```\n\n后文",
  ],
  [
    "a note and a reference link in every paragraph, the definitions at the end",
    repeat(600, (i) => `第${i}段[^n${i % 50}]见[说明${i % 40}]，再看[甲][说明${(i + 1) % 40}]。`).join("\n\n") +
      "\n\n" +
      repeat(40, (i) => `[说明${i}]: https://example.com/${i} "题${i}"`).join("\n") +
      "\n\n" +
      repeat(50, (i) => `[^n${i}]: 注${i}，见[说明${i % 40}]`).join("\n\n"),
  ],
  [
    "100 chapters with numbered lists",
    repeat(
      100,
      (i) =>
        `## 第${i + 1}章\n\n${"正文，先看花茎。".repeat(40)}\n\n` + repeat(5, (r) => `${r + 1}. 第${r}步`).join("\n"),
    ).join("\n\n"),
  ],
  [
    "a list of 20,000 items with nested items, its last item a task",
    repeat(20_000, (i) =>
      i === 19_999 ? "- [x] 完成" : `- 第${i}项` + (i % 3 ? "" : `\n  - 子项${i}\n    1. 细节`),
    ).join("\n"),
  ],
  // The reader numbers items on from the first, whatever number each is written with.
  ["an ordered list of 5,000 items, each written 7", repeat(5_000, (i) => `7. 第${i}步`).join("\n")],
  [
    "a list of 3,000 items, loose by one blank line near its end",
    repeat(3_000, (i) => `* 条目${i}` + (i === 2_990 ? "\n" : "")).join("\n"),
  ],
];

describe("a long text read a piece at a time, through the index of the whole text", () => {
  it.each(LONG_SHAPES)("draws %s as the whole text is drawn", (_, text) => expect_pieces_drawn_as_whole(text));
});
