// @vitest-environment node
import { describe, expect, it } from "vitest";
import { scan_text } from "./text_scan";

// A text, the headings the quick look finds in it (where each begins, by the text before it, and its
// label), and the notes it counts.
const CASES: Array<[string, string, Array<[string, string]>, number]> = [
  [
    "a setext heading after many one-line paragraphs",
    "a\n\nb\n\n".repeat(50) + "标题\n第二行\n===\n\nc",
    [["a\n\nb\n\n".repeat(50), "标题\n第二行"]],
    0,
  ],
  ["a setext heading of lines ended by CRLF", "甲\r\n乙\r\n---\r\n正文", [["", "甲\n乙"]], 0],
  ["a paragraph indented a little under its line", "   甲  \n  ===", [["", "甲"]], 0],
  [
    "ATX headings of levels 1 to 3 only",
    "# 一\n正文\n## 二\n#### 四\n### 三",
    [
      ["", "一"],
      ["# 一\n正文\n", "二"],
      ["# 一\n正文\n## 二\n#### 四\n", "三"],
    ],
    0,
  ],
  ["a blank line of spaces ends the paragraph", "甲\n   \n===\n\n乙\n\t\n---", [], 0],
  ["an underline after a blank line at the text's end", "甲\n\n===", [], 0],
  ["heading marks in fenced code", "```\n# 不是\n标题\n===\n```\n# 是", [["```\n# 不是\n标题\n===\n```\n", "是"]], 0],
  ["a heading in an HTML block a blank line ends", "<div>\n# 在块里\n\n# 之后", [["<div>\n# 在块里\n\n", "之后"]], 0],
  ["indented code, a quote and a table's row, never underlined", "    代码\n===\n\n> 引\n---\n\n| a |\n---", [], 0],
  ["a list item, never underlined", "- 项\n===\n\n1. 项\n---", [], 0],
  [
    "notes defined at the margin, after a paragraph's line too",
    "[^1]: 注\n\n正文\n[^2]: 注二\n\n  [^3]: 注三\n\n见[^1]",
    [],
    3,
  ],
  [
    "marks dropped from a heading's label",
    "**粗**与`码`\n---\n## [链接](https://example.com)",
    [
      ["", "粗与码"],
      ["**粗**与`码`\n---\n", "链接"],
    ],
    0,
  ],
];

describe("the quick look at a text", () => {
  it.each(CASES)("%s", (_, text, headings, notes) => {
    expect(scan_text(text)).toEqual({
      headings: headings.map(([before, label]) => ({ at: before.length, label })),
      notes,
    });
  });
});
