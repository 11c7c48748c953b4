// @vitest-environment node
import type { ElementContent } from "hast";
import { describe, expect, it } from "vitest";
import { definitions_of } from "./draw_context";
import { read_blocks } from "./gfm_reader";
import { ID_PREFIX } from "./html_parts";
import { outline_text, references_before } from "./text_outline";
import { read_whole } from "./whole_reading";

// What the reader makes of the whole text: its link identifiers, and its notes in the order it lists
// them.
function read_by_reader(text: string): { links: string[]; listed: string[] } {
  const listed: string[] = [];
  const walk = (node: ElementContent) => {
    if (node.type !== "element") return;
    const id = String(node.properties.id ?? "");
    if (node.tagName === "li" && id.startsWith(ID_PREFIX + "fn-")) listed.push(id.slice(ID_PREFIX.length + 3));
    node.children.forEach(walk);
  };
  for (const block of read_whole(text).blocks) if ("html" in block) walk(block.html);
  const links = [...definitions_of({ type: "root", children: read_blocks(text) }).links.keys()];
  return { links: links.sort(), listed };
}

// The same from the outline.
function read_by_outline(text: string): { links: string[]; listed: string[] } {
  const outline = outline_text(text);
  return { links: [...outline.links.keys()].sort(), listed: outline.order.map((id) => id.toLowerCase()) };
}

// Texts and whether the outline reads them as the reader does.
const SHAPES: Array<[string, string, boolean]> = [
  ["references before their definitions", "a[^b] c[^a] [x][l]\n\n[l]: /l\n\n[^a]: A\n\n[^b]: B", true],
  ["references repeated", "a[^a] b[^b] c[^a]\n\nd[^b][^a]\n\n[^b]: B\n[^a]: A", true],
  ["labels in other cases", "a[^Note] [x][ABC  d]\n\n[abc d]: /u\n\n[^NOTE]: A", true],
  [
    "a definition repeated: the first counts",
    "[^a] [x][l]\n\n[l]: /1\n\n[l]: /2\n\n[^a]: A\n\n[^a]: again [^b]\n\n[^b]: B",
    true,
  ],
  [
    "notes referencing notes, listed after",
    "[^a] [^d]\n\n[^a]: see [^c]\n\n[^b]: B\n\n[^c]: see [^b]\n\n[^d]: D",
    true,
  ],
  ["a note of two paragraphs referencing another", "[^a]\n\n[^a]: one\n\n    two [^b]\n\n[^b]: B", true],
  ["a note running on over a line of its own", "[^a]\n\n[^a]: one\nmore [^b]\n\n[^b]: B", true],
  ["unreferenced and undefined notes", "[^a] [^none]\n\n[^a]: A\n\n[^b]: B", true],
  ["definitions in fenced code", "[^a] [x][l]\n\n```\n[l]: /code\n[^a]: code\n[^b]\n```\n\n[^a]: A\n\n[l]: /l", true],
  ["a definition inside a paragraph", "text\n[l]: /u\n\n[x][l]", true],
  ["a definition in a quote", "[x][l]\n\n> [l]: /q", false],
  ["a reference in inline code", "`[^b]` [^a] [^b]\n\n[^a]: A\n\n[^b]: B", false],
  ["a reference in fenced code in a quote", "> ```\n> [^b]\n> ```\n\n[^a] [^b]\n\n[^a]: A\n\n[^b]: B", false],
];

describe("the outline of a text", () => {
  it.each(SHAPES)("of %s is what the reader reads where it reads the shape", (_, text, reads) => {
    const outlined = read_by_outline(text);
    const read = read_by_reader(text);
    if (reads) expect(outlined).toEqual(read);
    else expect(outlined).not.toEqual(read);
  });

  it("counts each note's references before a place, outside the notes", () => {
    const text = "a[^x] b[^y]\n\nc[^x]\n\nd[^X]\n\n[^x]: see [^y]\n\n[^y]: Y";
    const outline = outline_text(text);
    const places = (id: string, at: number) => references_before(outline, id, at);
    const second = text.indexOf("c[^x]");
    expect([places("X", 0), places("X", second), places("X", second + 2), places("X", text.length)]).toEqual([
      0, 1, 2, 3,
    ]);
    expect(places("Y", text.length)).toBe(1);
    expect(places("NONE", text.length)).toBe(0);
  });

  it("takes the definitions of a text of every line end alike", () => {
    const text = "[x][l] [^a]\n\n[l]: /l\n\n[^a]: A";
    for (const end of ["\r\n", "\r"]) {
      expect(read_by_outline(text.replaceAll("\n", end))).toEqual(read_by_outline(text));
    }
  });
});
