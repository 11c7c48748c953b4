import { describe, expect, it } from "vitest";
import { MOST_BLOCK_CHARS } from "../limits";
import { draw_span, read_span } from "./draw_span";

const lines = (make: (index: number) => string) =>
  Array.from({ length: Math.ceil((2 * MOST_BLOCK_CHARS) / make(0).length) }, (_, index) => make(index)).join("\n");

// Blocks too large to read in one step, each drawn as one block: not read at all.
const LARGE: Array<[string, string]> = [
  ["a block quote", lines((i) => `> 第${i}行引文，**重点**在此。`)],
  ["a paragraph of short lines", lines((i) => `第${i}行短句，**重点**在此。`)],
  ["a note's body", "[^n]: 注释开头\n" + lines((i) => `    第${i}行注释，**重点**在此。`)],
];

describe("a block too large to read in one step", () => {
  it.each(LARGE)("%s is drawn as its plain text, unread, the blocks around it in their places", (_, block) => {
    const before = "开头段落。\n\n";
    const after = "\n\n结尾**段落**。\n\n> 小引文\n";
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
});
