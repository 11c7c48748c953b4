import { describe, expect, it } from "vitest";
import { MOST_BLOCK_CHARS, PIECE_CHARS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { draw_span, read_span } from "./draw_span";
import { PiecesReading } from "./pieces_reading";
import { summary_of } from "./testing/document_summary";
import { expect_pieces_drawn_as_whole } from "./testing/pieces_against_whole";
import { read_in_pieces, read_whole_as_page } from "./testing/whole_markdown";
import { read_whole } from "./whole_reading";

// Rows enough for a block a fifth larger than the bound.
const lines = (make: (index: number) => string) =>
  Array.from({ length: Math.ceil((1.2 * MOST_BLOCK_CHARS) / make(0).length) }, (_, index) => make(index)).join("\n");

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
];

describe("a block larger than one step reads, cut where its syntax allows", () => {
  it.each(CUT)("%s is drawn as what it is, read whole and in pieces alike", (_, text) => {
    expect(text.length).toBeGreaterThan(MOST_BLOCK_CHARS);
    expect(plain_runs(text, read_whole(text).blocks)).toEqual([]);
    const pieces = read_in_pieces(text);
    expect(plain_runs(text, pieces.drawings.flat())).toEqual([]);
    expect(summary_of(read_whole_as_page(text)!.units)).toEqual(summary_of(pieces.units));
    expect_pieces_drawn_as_whole(text);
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
