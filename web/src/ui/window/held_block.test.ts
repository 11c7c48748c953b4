import { describe, expect, it } from "vitest";
import { block_at, block_moved } from "./held_block";
import { GAP_MARK } from "./measure";

/** A block drawn in a row: its tag, its text, its height, the space above it (px) and where it begins
 *  in the text. */
type Block = [tag: string, text: string, height: number, space?: number, begins?: number];

// Where a block begins in the text, as the test's blocks tell it.
const begins = (block: Element) =>
  block.hasAttribute("data-begins") ? Number(block.getAttribute("data-begins")) : null;

/** A window's drawn rows, laid out one under the other from `top`; jsdom draws nothing, so each
 *  element is given the rectangle a browser would. */
function drawn(rows: (Block[] | "gap")[], top = 0): HTMLElement {
  const box = document.createElement("div");
  let y = top;
  const place = (element: Element, from: number, height: number) => {
    element.getBoundingClientRect = () => new DOMRect(0, from, 600, height);
  };
  for (const blocks of rows) {
    const row = box.appendChild(document.createElement("div"));
    const from = y;
    if (blocks === "gap") {
      row.setAttribute(GAP_MARK, "");
      y += 500;
    } else {
      for (const [tag, text, height, space = 0, at] of blocks) {
        y += space;
        const block = row.appendChild(document.createElement(tag));
        block.textContent = text;
        if (at !== undefined) block.setAttribute("data-begins", String(at));
        place(block, y, height);
        y += height;
      }
    }
    place(row, from, y - from);
  }
  return box;
}

const PARAGRAPH: Block = ["p", "第一段", 40];
const RULE: Block = ["hr", "", 20];
const SEAM: Block = ["div", "", 0, 5];

describe("the block the held line falls in", () => {
  it.each([
    ["inside a paragraph", [[PARAGRAPH, ["p", "第二段", 60]]], 70, { text: "第二段", at: null, into: 30 }],
    ["past a seam of no height", [[PARAGRAPH, SEAM, ["p", "接着", 30, 10]]], 42, { text: "接着", at: null, into: -13 }],
    ["in a rule, which no text can find again", [[PARAGRAPH, RULE, PARAGRAPH]], 50, null],
    ["in an image alone", [[PARAGRAPH, ["p", "", 200]]], 100, null],
    ["in a gap not drawn", [[PARAGRAPH], "gap"], 100, null],
  ])("is found %s", (_, rows, y, held) => {
    expect(block_at(drawn(rows as (Block[] | "gap")[]), y)).toEqual(held);
  });

  it("tells where it begins in the text, where the blocks do", () => {
    const box = drawn([
      [
        ["p", "第一段", 40, 0, 0],
        ["p", "第二段", 60, 0, 12],
      ],
    ]);
    expect(block_at(box, 70, begins)).toEqual({ text: "第二段", at: 12, into: 30 });
  });
});

describe("how far the held block moved", () => {
  it("is the distance it was drawn lower", () => {
    const held = { text: "第二段", at: null, into: 10 };
    const box = drawn([[["p", "新的一段", 18], PARAGRAPH, ["p", "第二段", 60]]]);
    expect(block_moved(box, held, 50)).toBe(18);
  });

  it("is taken from the copy of its text nearest the line", () => {
    const held = { text: "同一句", at: null, into: 5 };
    const box = drawn([[["p", "同一句", 30], PARAGRAPH], [["p", "同一句", 30]]]);
    expect(block_moved(box, held, 72)).toBe(3);
  });

  it("passes over blocks of no height with its text", () => {
    const held = { text: "第二段", at: null, into: 0 };
    const box = drawn([[PARAGRAPH, ["p", "第二段", 0], ["p", "其他", 50], ["p", "第二段", 30]]]);
    expect(block_moved(box, held, 40)).toBe(50);
  });

  it("is nothing when its block is no longer drawn", () => {
    expect(block_moved(drawn([[PARAGRAPH]]), { text: "不在了", at: null, into: 0 }, 20)).toBe(0);
  });

  // Held at place 300 of the text, 10 px into its block, the line at 50 px.
  const HELD = { text: "第三十段", at: 300, into: 10 };
  it.each([
    [
      "drawn again with another text (a corrected reading)",
      [
        [
          ["p", "前文", 70, 0, 0],
          ["p", "第三十一段", 60, 0, 290],
          ["p", "后文", 40, 0, 400],
        ],
      ],
      30,
    ],
    [
      "its text drawn again nearer the line, before it in the text",
      [
        [
          ["p", "第三十段", 30, 0, 100],
          ["p", "前文", 60, 0, 200],
          ["p", "第三十段", 30, 0, 300],
        ],
      ],
      50,
    ],
    [
      "the text's last block",
      [
        [
          ["p", "前文", 45, 0, 0],
          ["p", "第三十段", 40, 0, 300],
        ],
      ],
      5,
    ],
  ] as [string, Block[][], number][])("is that of the block holding its place in the text, %s", (_, rows, moved) => {
    expect(block_moved(drawn(rows), HELD, 50, begins)).toBe(moved);
  });

  it("is not taken from a block before items not drawn, where its place may be", () => {
    const box = drawn([[["p", "前文", 40, 0, 0]], "gap", [["p", "后文", 40, 0, 900]]]);
    expect(block_moved(box, HELD, 50, begins)).toBe(0);
  });
});
