// @vitest-environment node
import type { Element, RootContent } from "hast";
import { describe, expect, it } from "vitest";
import type { Cut, DrawnBlock } from "./document_model";
import { element, text } from "./html_parts";
import { unit_tree } from "./unit_drawing";

// A text of two units, `[0, 10)` and `[10, 20)`, in one piece.
const TEXT = "甲乙丙丁戊己庚辛壬癸\n子丑寅卯辰巳午未申";
const CUT: Cut = { pieces: [0, TEXT.length], units: [0, 10, TEXT.length] };

const heading = element("h2", [text("甲")], { className: ["chapter"] });
const paragraph = element("p", [text("子")]);
const run = (continues: boolean) =>
  element("ul", [element("li", [text("项")])], continues ? { dataContinues: true } : {});

// What the second unit begins with, before its own first block: the unseen copy of the block before.
const SEAMS: Array<[string, DrawnBlock[], Partial<Element> | null]> = [
  [
    "a heading, copied empty with its classes",
    [
      { unit: 0, html: heading },
      { unit: 1, html: paragraph },
    ],
    { tagName: "h2", properties: { className: ["chapter", "cv-unit-seam"], ariaHidden: "true" }, children: [] },
  ],
  [
    "plain text, as plain text",
    [
      { from: 0, to: 10 },
      { unit: 1, html: paragraph },
    ],
    { tagName: "div", properties: { className: ["cv-plain-text", "cv-unit-seam"] }, children: [] },
  ],
  [
    "a list whose run goes on in the unit: none",
    [
      { unit: 0, html: run(false) },
      { unit: 1, html: run(true) },
    ],
    null,
  ],
  ["plain text that goes on in the unit: none", [{ from: 0, to: TEXT.length }], null],
];

const elements = (children: RootContent[]) => children.filter((child) => child.type === "element");

describe("the start of a unit", () => {
  it.each(SEAMS)("after %s", (_, blocks, seam) => {
    const [first, second] = elements(unit_tree(TEXT, CUT, 1, blocks, blocks).children);
    if (seam) {
      expect(first).toMatchObject(seam);
      expect(second).not.toHaveProperty("properties.className", expect.arrayContaining(["cv-unit-seam"]));
    } else {
      expect(JSON.stringify(first)).not.toContain("cv-unit-seam");
    }
  });

  it("has no copy where the unit before is not read, nor at the text's start", () => {
    const blocks: DrawnBlock[] = [
      { unit: 0, html: heading },
      { unit: 1, html: paragraph },
    ];
    expect(elements(unit_tree(TEXT, CUT, 1, blocks).children)).toEqual([paragraph]);
    expect(elements(unit_tree(TEXT, CUT, 0, blocks, blocks).children)).toEqual([heading]);
  });
});
