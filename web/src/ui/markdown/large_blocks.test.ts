import type { Root } from "hast";
import { describe, expect, it } from "vitest";
import { MOST_BLOCK_CHARS, MOST_BLOCK_ELEMENTS, PIECE_CHARS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { draw_span, read_span } from "./draw_span";
import { PiecesReading } from "./pieces_reading";
import { count_elements } from "./drawn_html";
import { summary_of } from "./testing/document_summary";
import { expect_pieces_drawn_as_whole } from "./testing/pieces_against_whole";
import { lines } from "./testing/long_lines";
import { joined_units, read_in_pieces, read_whole_as_page } from "./testing/whole_markdown";
import { read_whole } from "./whole_reading";

// What a drawing draws as plain text: the runs of the text, those that meet joined, less the blank
// lines at their ends, which no run draws.
function plain_runs(text: string, blocks: readonly DrawnBlock[]): string[] {
  const runs: Array<[number, number]> = [];
  for (const block of blocks) {
    if (!("from" in block)) continue;
    const last = runs.at(-1);
    if (last && last[1] === block.from) last[1] = block.to;
    else runs.push([block.from, block.to]);
  }
  return runs.map(([from, to]) => text.slice(from, to).trim());
}

// Large blocks that their syntax lets the reader cut: drawn as what they are at any size.
const CUT: Array<[string, string]> = [
  ["a list after a heading", "# 清单\n" + lines((i) => `- 第${i}项：**要点**${i}`)],
  ["a list after a heading and a blank line", "# 清单\n\n" + lines((i) => `1. 第${i}项：**要点**${i}`)],
  ["a list after a paragraph", "开头**段落**。\n" + lines((i) => `- 第${i}项：**要点**${i}`)],
  [
    "a table after a heading, without a blank line",
    "# 表格\n| 序号 | 内容 |\n| --- | --- |\n" + lines((i) => `| ${i} | **粗体**${i} |`),
  ],
  [
    "fenced code after a paragraph, without a blank line",
    "开头段落。\n```js\n" + lines((i) => `const a${i} = "**${i}**";`) + "\n```\n\n结尾**段落**。",
  ],
  [
    "a note whose body is many paragraphs",
    "正文[^big]。\n\n[^big]: 注释开头，**重点**。\n\n" + lines((i) => `    第${i}段注释，**重点**在此。\n`),
  ],
  [
    "a run of link definitions",
    "见[甲][r1]与[乙][r900]。\n\n" + lines((i) => `[r${i}]: https://example.com/${i} "第${i}个"`),
  ],
  ["a quote of many paragraphs", "开头。\n\n" + lines((i) => `> 第${i}段引文，**重点**在此。\n>`) + "\n\n结尾。"],
  [
    "a list whose items go on in lazy lines",
    "# 清单\n" + lines((i) => `- 第${i}项：**要点**${i}\n接着第${i}项的说明。`),
  ],
  [
    "note definitions a line each, no blank line between them",
    "见[^n1]与[^n900]。\n\n" + lines((i) => `[^n${i}]: 第${i}条注释，**重点**。`),
  ],
];

// Code after the paragraph it follows in one run of blocks: code, however long.
const CODE: Array<[string, string]> = [
  ["indented code", "开头段落。\n\n" + lines((i) => `    const a${i} = "**${i}**";`) + "\n\n结尾**段落**。"],
  ["tab-indented code", "开头段落。\n\n" + lines((i) => `\tconst a${i} = "**${i}**";`)],
];

// Blocks under the bound of one step, of more elements than are drawn at once: drawn a unit at a
// time, down through what they hold.
const NESTED: Array<[string, string]> = [
  ["a quote holding a list", lines((i) => `> - 第${i}项：**要点**与**重点**`, 0.9)],
  ["an item holding a long list", "- 大项\n" + lines((i) => `  - 第${i}项：**要点**与**重点**`, 0.9) + "\n- 末项"],
  [
    "a numbered item holding a long numbered list",
    "1. 大项\n" + lines((i) => `   1. 第${i}项：**要点**与**重点**`, 0.9) + "\n2. 末项",
  ],
];

const elements = (tree: Root) => tree.children.reduce((count, child) => count + count_elements(child), 0);

// Drawn as what it is, read whole and in pieces alike.
function expect_drawn_as_written(text: string) {
  expect(plain_runs(text, read_whole(text).blocks)).toEqual([]);
  const pieces = read_in_pieces(text);
  expect(plain_runs(text, pieces.drawings.flat())).toEqual([]);
  expect(summary_of(read_whole_as_page(text)!.units)).toEqual(summary_of(pieces.units));
  expect_pieces_drawn_as_whole(text);
}

describe("a block larger than one step reads, cut where its syntax allows", () => {
  it.each(CUT)("%s is drawn as what it is, read whole and in pieces alike", (_, text) => {
    expect(text.length).toBeGreaterThan(MOST_BLOCK_CHARS);
    expect_drawn_as_written(text);
  });

  it.each(CODE)("%s after a paragraph is drawn as one code block, read whole and in pieces alike", (_, text) => {
    expect(text.length).toBeGreaterThan(MOST_BLOCK_CHARS);
    expect_drawn_as_written(text);
    expect(summary_of(read_in_pieces(text).units).codes).toHaveLength(1);
  });

  it.each(NESTED)("%s is drawn as what it is, no unit drawing more than a unit of it", (_, text) => {
    const units = read_whole_as_page(text)!.units;
    expect(elements(joined_units(units))).toBeGreaterThan(MOST_BLOCK_ELEMENTS);
    expect(Math.max(...units.map(elements))).toBeLessThan(MOST_BLOCK_ELEMENTS / 10);
    expect_drawn_as_written(text);
  });

  // Each piece is read in a step of its own: a piece ends at the first place to cut past
  // `PIECE_CHARS`, a row more at most.
  it.each(CUT)("%s read in pieces takes no step much longer than a piece", (_, text) => {
    const { pieces } = new PiecesReading(text).cut;
    expect(pieces.length).toBeGreaterThan(MOST_BLOCK_CHARS / PIECE_CHARS);
    const longest = Math.max(...pieces.slice(1).map((at, index) => at - pieces[index]));
    expect(longest).toBeLessThan(PIECE_CHARS + 100);
  });
});

// Blocks with no place to cut them, too large to read in one step: not read at all.
const HELD: Array<[string, string]> = [
  ["a block quote of one paragraph", lines((i) => `> 第${i}行引文，**重点**在此。`)],
  ["a paragraph of short lines", lines((i) => `第${i}行短句，**重点**在此。`)],
  ["a note of one paragraph", "[^n]: 注释开头\n" + lines((i) => `    第${i}行注释，**重点**在此。`)],
];

describe("a block too large to read in one step, with no place to cut it", () => {
  const before = "开头段落。\n\n";
  const after = "\n\n结尾**段落**。\n\n> 小引文\n";

  it.each(HELD)("%s is drawn as its plain text, unread, the blocks around it in their places", (_, block) => {
    const text = before + block + after;
    const read = read_span({ text, from: 0, to: text.length });
    const tops = read.tree.children;
    expect(tops.map((top) => top.type)).toEqual(["paragraph", "heading", "paragraph", "blockquote"]);
    const starts = [0, before.length, text.indexOf("结尾"), text.indexOf("> 小引文")];
    expect(tops.map(read.offset)).toEqual(starts);
    expect(JSON.stringify(read.tree)).not.toContain("重点");
    const { blocks } = draw_span(read, () => 0, { kind: "own" });
    expect(blocks.filter((drawn) => "from" in drawn)).toEqual([{ from: before.length, to: starts[2] }]);
    expect(blocks.filter((drawn) => "html" in drawn)).toHaveLength(3);
  });

  it.each(HELD)("%s is held alike read whole and in pieces", (_, block) => {
    const text = before + block + after;
    expect(plain_runs(text, read_whole(text).blocks)).toEqual([block]);
    const pieces = read_in_pieces(text);
    expect(plain_runs(text, pieces.drawings.flat())).toEqual([block]);
    expect(summary_of(read_whole_as_page(text)!.units)).toEqual(summary_of(pieces.units));
  });

  it("holds only the item too large in a list cut between its items", () => {
    const items = Array.from({ length: 400 }, (_, i) => `- 第${i}项，**要点**`);
    const large = "- 大项\n" + lines((i) => `  第${i}行，**重点**在此。`);
    const text = [...items, large, ...items].join("\n");
    expect(plain_runs(text, read_whole(text).blocks)).toEqual([large]);
    expect(plain_runs(text, read_in_pieces(text).drawings.flat())).toEqual([large]);
    expect(summary_of(read_whole_as_page(text)!.units).lists.map((list) => list.items)).toEqual([400, 400]);
  });
});
