import type { Element, Nodes, Root } from "hast";
import { describe, expect, it } from "vitest";
import { MOST_BLOCK_CHARS, MOST_BLOCK_ELEMENTS, NOTES_PER_UNIT, UNIT_CHARS } from "../limits";
import { read_in_pieces, read_whole_as_page } from "./testing/whole_markdown";

const elements = (node: Nodes, tag: string): Element[] => {
  const found: Element[] = [];
  const walk = (at: Nodes) => {
    if (at.type === "element" && at.tagName === tag) found.push(at);
    if ("children" in at) at.children.forEach(walk);
  };
  walk(node);
  return found;
};

const text_of = (node: Nodes): string =>
  node.type === "text" ? node.value : "children" in node ? node.children.map(text_of).join("") : "";

const all = (units: Root[], tag: string) => units.flatMap((unit) => elements(unit, tag));

// Texts whose one block is far larger than a unit: each unit draws only its share.
const LARGE_BLOCKS: Array<[string, string, (units: Root[]) => void]> = [
  [
    "a list of 3,000 items",
    Array.from({ length: 3_000 }, (_, i) => `- 第${i}项`).join("\n"),
    (units) => {
      const lists = all(units, "ul");
      expect(lists.length).toBeGreaterThan(5);
      expect(lists.slice(1).every((list) => list.properties.dataContinues)).toBe(true);
      expect(lists.slice(0, -1).every((list) => list.properties.dataContinued)).toBe(true);
      expect(all(units, "li")).toHaveLength(3_000);
    },
  ],
  [
    "an ordered list numbered on across its runs",
    Array.from({ length: 1_000 }, (_, i) => `${i + 3}. 第${i}步`).join("\n"),
    (units) => {
      const lists = all(units, "ol");
      expect(lists.length).toBeGreaterThan(2);
      let next = 3;
      for (const list of lists) {
        expect(list.properties.start ?? 1).toBe(next);
        next += elements(list, "li").length;
      }
    },
  ],
  [
    "a table of 3,000 rows",
    "| 甲 | 乙 |\n| - | -: |\n" + Array.from({ length: 3_000 }, (_, i) => `| ${i} | 值 |`).join("\n"),
    (units) => {
      expect(all(units, "table").length).toBeGreaterThan(5);
      expect(all(units, "thead")).toHaveLength(1);
      expect(all(units, "tr")).toHaveLength(3_001);
      // Every run keeps the table's alignment.
      const cells = all(units, "td");
      expect(cells.filter((_, index) => index % 2).every((cell) => cell.properties.align === "right")).toBe(true);
    },
  ],
  [
    `a paragraph of more than ${MOST_BLOCK_ELEMENTS} elements, drawn as its plain text`,
    Array.from({ length: MOST_BLOCK_ELEMENTS + 1 }, (_, i) => `**${i}**`).join("\n"),
    (units) => {
      expect(all(units, "strong")).toHaveLength(0);
      expect(units.every((unit) => all([unit], "br").length < UNIT_CHARS)).toBe(true);
    },
  ],
  [
    `a quote of more than ${MOST_BLOCK_CHARS} characters, drawn as its plain text`,
    Array.from(
      { length: MOST_BLOCK_CHARS / 25 },
      (_, i) => `> 第${i}行引文，**重点**在此，后面还有一些文字把这一行写长。`,
    ).join("\n"),
    (units) => {
      expect(all(units, "strong")).toHaveLength(0);
      expect(all(units, "blockquote")).toHaveLength(0);
    },
  ],
];

describe("a block larger than a unit", () => {
  it.each(LARGE_BLOCKS)("%s is drawn a unit at a time", (_, text, check) => {
    const { units } = read_in_pieces(text);
    expect(units.length).toBeGreaterThan(2);
    check(units);
    // Nothing is lost: every line of the text is on the page, in order.
    const drawn = units
      .map(text_of)
      .join("")
      .replace(/[\s*>]/g, "");
    let at = 0;
    for (const line of text.split("\n")) {
      const words = line.replace(/^[-|\d. >]+|[*|:>\s]/g, "");
      if (!words) continue;
      at = drawn.indexOf(words, at);
      expect(at, words).toBeGreaterThanOrEqual(0);
    }
  });
});

describe("a text read whole with many footnotes", () => {
  it("lists them in runs, each in a unit of its own after the text, numbered on", () => {
    const count = 5 * NOTES_PER_UNIT;
    const text =
      Array.from({ length: count }, (_, i) => `正文${i}[^${i}]。`).join("\n\n") +
      "\n\n" +
      Array.from({ length: count }, (_, i) => `[^${i}]: 注释${i}`).join("\n\n");
    const { units, cut } = read_whole_as_page(text)!;
    const after_text = cut.units.filter((bound) => bound > text.length).length;
    expect(after_text).toBe(5);
    const sections = units.slice(-after_text).map((unit) => elements(unit, "section"));
    expect(sections.every((found) => found.length === 1)).toBe(true);
    expect(all(units.slice(0, -after_text), "section")).toHaveLength(0);
    expect(all(units, "h2")).toHaveLength(1);
    const items = all(units, "li");
    expect(
      items.map((item) =>
        text_of(item)
          .replace(/\s*↩\s*$/, "")
          .trim(),
      ),
    ).toEqual(Array.from({ length: count }, (_, i) => `注释${i}`));
    const starts = all(units, "ol").map((list) => list.properties.start ?? 1);
    expect(starts).toEqual([1, 101, 201, 301, 401]);
  });
});
