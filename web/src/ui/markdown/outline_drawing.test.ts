// @vitest-environment node
import type { Element, ElementContent } from "hast";
import { describe, expect, it } from "vitest";
import { OUTLINED_NOTES_CHARS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { PiecesReading } from "./pieces_reading";

const repeat = <T>(count: number, make: (index: number) => T): T[] => Array.from({ length: count }, (_, i) => make(i));

// A report with a note and a reference link in every paragraph, each paragraph but the first
// referencing the note before again, the definitions at its end.
const report = (notes: number, words = "门店客流与复购需要持续跟进。") =>
  repeat(notes, (i) => `第${i}段：${words}见[资料${i}][ref${i}]与注释[^n${i}]${i ? `，又见[^n${i - 1}]` : ""}。`).join(
    "\n\n",
  ) +
  "\n\n" +
  repeat(notes, (i) => `[REF${i}]: https://example.com/${i} "第${i}份"`).join("\n") +
  "\n\n" +
  repeat(notes, (i) => `[^N${i}]: 注释${i}。`).join("\n\n");

const every = (blocks: readonly DrawnBlock[], found: (node: Element) => boolean): Element[] => {
  const all: Element[] = [];
  const walk = (node: ElementContent) => {
    if (node.type !== "element") return;
    if (found(node)) all.push(node);
    node.children.forEach(walk);
  };
  for (const block of blocks) if ("html" in block) walk(block.html);
  return all;
};
const text_of = (node: ElementContent): string =>
  node.type === "text" ? node.value : node.type === "element" ? node.children.map(text_of).join("") : "";

// Each piece as drawn before any step of the index, then once the index is built.
function drawn_before_and_after(text: string): {
  reading: PiecesReading;
  before: DrawnBlock[][];
  after: DrawnBlock[][];
} {
  const reading = new PiecesReading(text);
  const pieces = reading.cut.pieces.length - 1;
  const before = repeat(pieces, (piece) => reading.read(piece));
  while (reading.index_step(() => true, "steps").at.phase !== "done");
  const after = repeat(pieces, (piece) => reading.read(piece));
  return { reading, before, after };
}

describe("a text read a piece at a time, before its index is built", () => {
  it("draws its first piece with the notes numbered and the references drawn as the whole text's", () => {
    const reading = new PiecesReading(report(400));
    expect(reading.cut.pieces.length).toBeGreaterThan(10);
    const first = reading.read(0);
    const marks = every(first, (node) => node.tagName === "sup").map(text_of);
    expect(marks.length).toBeGreaterThan(4);
    // Note i is the i + 1-th, referenced again after note i + 1.
    expect(marks.slice(0, 5)).toEqual(["1", "2", "1", "3", "2"]);
    const links = every(first, (node) => node.tagName === "a" && !node.properties.dataFootnoteRef);
    expect(links.slice(0, 2).map((link) => [text_of(link), link.properties.href, link.properties.title])).toEqual([
      ["资料0", "https://example.com/0", "第0份"],
      ["资料1", "https://example.com/1", "第1份"],
    ]);
    // The second reference to a note has the id of its second reference.
    const ids = every(first, (node) => Boolean(node.properties.dataFootnoteRef)).map((node) => node.properties.id);
    expect(ids.slice(0, 3)).toEqual(["user-content-fnref-n0", "user-content-fnref-n1", "user-content-fnref-n0-2"]);
  });

  // Paragraphs as in `report`, each note defined right after its paragraph; every tenth note's
  // definition references a note defined at the end and referenced nowhere else, listed after.
  const spread = (notes: number, words = "注释") =>
    repeat(
      notes,
      (i) =>
        `第${i}段：见注释[^n${i}]${i ? `，又见[^n${i - 1}]` : ""}。\n\n` +
        `[^N${i}]: ${words}${i}${i % 10 ? "" : `，另见[^m${i}]`}。`,
    ).join("\n\n") +
    "\n\n" +
    repeat(notes / 10, (i) => `[^m${i * 10}]: 补注${i * 10}。`).join("\n\n");

  it.each([
    ["few notes defined at the end", report(150), 150, 150, false],
    ["many notes defined at the end", report(600), 600, 600, true],
    ["many notes spread through the text", spread(600), 600, 660, true],
  ])("lists %s from the outline as the index lists them", (_, text, in_text, notes, long) => {
    // Many notes take more characters than one request reads.
    const definitions = text.split("\n").filter((line) => line.startsWith("[^"));
    expect(definitions.join("").length > OUTLINED_NOTES_CHARS).toBe(long);
    const { before, after } = drawn_before_and_after(text);
    expect(before).toEqual(after);
    const items = every(before.flat(), (node) => node.tagName === "li");
    expect(items).toHaveLength(notes);
    const back = (item: Element) =>
      every([{ unit: 0, html: item }], (node) => node.properties.dataFootnoteBackref !== undefined).length;
    // The first note is referenced twice by the text, the last once; the note of a note once.
    expect([text_of(items[0]), back(items[0])]).toEqual([expect.stringContaining("注释0"), 2]);
    expect(back(items[in_text - 1])).toBe(1);
    if (notes > in_text)
      expect([items[in_text].properties.id, back(items[in_text])]).toEqual(["user-content-fn-m0", 1]);
    const lists = every(before.flat(), (node) => node.tagName === "ol").map((list) => list.properties.start ?? 1);
    expect(lists).toEqual(repeat(lists.length, (run) => (run ? run * Math.ceil(notes / lists.length) + 1 : 1)));
  });

  it("leaves a run of notes too long to read at once to the index", () => {
    const long = "这条注释很长，".repeat(20);
    const text = spread(200, long);
    expect(text.length / 2).toBeGreaterThan(2 * OUTLINED_NOTES_CHARS);
    const { before, after } = drawn_before_and_after(text);
    const listed = (pieces: DrawnBlock[][]) => every(pieces.flat(), (node) => node.tagName === "section").length;
    expect([listed(before), listed(after)]).toEqual([0, 3]);
    const notes = after.findIndex((blocks) => every(blocks, (node) => node.tagName === "section").length > 0);
    expect(before.slice(0, notes)).toEqual(after.slice(0, notes));
  });

  it("draws a place the outline misreads as the index corrects it once built", () => {
    // A reference in inline code the outline counts; a definition in a quote it does not see.
    const text = "`[^n1]` 见[资料][quoted]与[^n0][^n1]。\n\n" + report(100) + "\n\n> [quoted]: https://example.com/q";
    const { before, after } = drawn_before_and_after(text);
    const marks = (blocks: DrawnBlock[]) => every(blocks, (node) => node.tagName === "sup").map(text_of);
    expect(marks(before[0]).slice(0, 2)).toEqual(["2", "1"]);
    expect(marks(after[0]).slice(0, 2)).toEqual(["1", "2"]);
    const hrefs = (blocks: DrawnBlock[]) => every(blocks, (node) => node.tagName === "a").map((a) => a.properties.href);
    expect(hrefs(before[0])).not.toContain("https://example.com/q");
    expect(hrefs(after[0])).toContain("https://example.com/q");
  });
});
