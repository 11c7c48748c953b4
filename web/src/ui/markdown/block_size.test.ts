// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MOST_BLOCK_CHARS } from "../limits";
import { held_for_size } from "./block_size";
import { lines } from "./testing/long_lines";

const paragraph = lines((i) => `第${i}行短句，**重点**在此。`);
const item = "- 大项\n" + lines((i) => `  第${i}行，**重点**。`);

// Blocks of one cutter's block each, and what of each is held: the runs between two places to cut
// the block longer than the bound, but code.
const BLOCKS: Array<[string, string, string[]]> = [
  ["a short paragraph", "短句，**重点**。", []],
  ["a heading, then a paragraph too long", "# 标题\n" + paragraph, [paragraph]],
  ["a list of short items", "# 清单\n" + lines((i) => `- 第${i}项`), []],
  ["a list with one item too long", `- 甲\n${item}\n- 乙`, [item]],
  ["a table after a heading", "# 表\n| a | b |\n| - | - |\n" + lines((i) => `| ${i} | **${i}** |`), []],
  ["fenced code after a paragraph", "段落\n```\n" + lines((i) => `const a${i} = ${i};`) + "\n```", []],
  ["fenced code of one long line", "```\n" + "x".repeat(1.2 * MOST_BLOCK_CHARS) + "\n```", []],
  ["indented code", lines((i) => `    const a${i} = ${i};`), []],
  ["a note of many paragraphs", "[^n]: 开头\n\n" + lines((i) => `    第${i}段注释。\n`), []],
  [
    "a note's paragraph too long",
    "[^n]: 开头\n\n" + lines((i) => `    第${i}行注释。`),
    [lines((i) => `    第${i}行注释。`)],
  ],
  ["a run of link definitions", lines((i) => `[r${i}]: https://example.com/${i}`), []],
  ["indented code after a paragraph", "段落\n\n" + lines((i) => `    const a${i} = ${i};`), []],
  ["tab-indented code after a paragraph", "段落\n\n" + lines((i) => `\tconst a${i} = ${i};`), []],
  ["a quote of many paragraphs", lines((i) => `> 第${i}段引文，**重点**。\n>`), []],
  ["a list whose items go on in lazy lines", lines((i) => `- 第${i}项\n接着说明。`), []],
  ["note definitions a line each", lines((i) => `[^n${i}]: 第${i}条注释。`), []],
  // Where the same lines may be read otherwise, nothing is cut.
  [
    "a note defined after a paragraph, its body's paragraph too long",
    "段落\n[^n]: 开头\n\n" + lines((i) => `    第${i}行注释。`),
    [lines((i) => `    第${i}行注释。`)],
  ],
  [
    "a quote of paragraphs parted after lazy lines",
    lines((i) => `> 第${i}行\n接着\n>`),
    [lines((i) => `> 第${i}行\n接着\n>`)],
  ],
];

describe("the size rule", () => {
  it.each(BLOCKS)("holds of %s only the runs it cannot cut", (_, block, held) => {
    const runs = held_for_size(block).map(([from, to]) => block.slice(from, to).trim());
    expect(runs).toEqual(held.map((run) => run.trim()));
  });
});
