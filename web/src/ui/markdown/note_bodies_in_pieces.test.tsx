import type { Element, ElementContent } from "hast";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { PIECE_CHARS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { text_of } from "./drawn_html";
import { add_to_journal, empty_journal, type IndexJournal } from "./index_journal";
import { markdown_piece_cut } from "./piece_cutter";
import { PiecesReading } from "./pieces_reading";
import { expect_pieces_drawn_as_whole } from "./testing/pieces_against_whole";
import { pieces_elements, safe_markdown_elements } from "./testing/whole_markdown";

// A line feed before a block element draws nothing; a cut drops the one at its place.
const without_line_feeds = (html: string) => html.replace(/\n+(?=<(?!\/code>))/g, "");
const html = (text: string) => without_line_feeds(renderToStaticMarkup(safe_markdown_elements(text)));
const html_in_pieces = (text: string, indexed = true) =>
  without_line_feeds(renderToStaticMarkup(pieces_elements(text, 1, indexed)));

const REFERENCED = "正文[^n]与[^短]。\n\n";
const AFTER = "\n\n尾段[^n]。\n\n[^短]: 短注\n\n[a]: https://example.com/a\n";

// Notes whose bodies hold many blocks, each piece as short as it can be: the body lines a piece
// begins with, and those it never begins with (inside code or HTML, a list's item, a note the
// cutter cannot follow).
const NOTES: Array<[string, string, string[], string[]]> = [
  [
    "a note of paragraphs",
    "[^n]: 第一段**重**\n\n    第二段[链][a]\n\n    第三段[^短]",
    ["    第二段", "    第三段"],
    [],
  ],
  ["a list in a note's body", "[^n]: 开头\n\n    - 甲\n\n    - 乙\n\n    段落", ["    段落"], ["    - 乙"]],
  [
    "fenced code holding a blank line in a note's body",
    "[^n]: 开头\n\n    ```\n    代码\n\n    不是段落\n    ```\n\n    之后段",
    ["    之后段"],
    ["    不是段落"],
  ],
  ["fenced code opened on the note's line", "[^n]: ```\n    甲\n\n    乙\n    ```\n\n    丙", ["    丙"], ["    乙"]],
  [
    "indented code in a note's body",
    "[^n]: 开头\n\n        代码一\n\n        代码二\n\n    段落",
    ["    段落"],
    ["        代码二"],
  ],
  [
    "an HTML block over blank lines",
    "[^n]: 开头\n\n    <pre>\n\n    甲\n\n    </pre>\n\n    段",
    ["    段"],
    ["    甲"],
  ],
  ["quotes in a note's body", "[^n]: 开头\n\n    > 引\n\n    > 再引\n\n    段", ["    > 再引", "    段"], []],
  [
    "a tab before a paragraph",
    "[^n]: 开头\n\n\t第二段\n\n  \t第三段\n\n    第四段",
    ["\t第二段"],
    ["  \t第三段", "    第四段"],
  ],
  ["a lazy line", "[^n]: 开头\n懒行\n\n    第二段", [], ["    第二段"]],
  ["a note ended by a heading", "[^n]: 开头\n# 标题\n\n    代码块", [], ["    代码块"]],
  ["a note in a list item", "- 项\n\n  [^n]: 注\n\n      第二段", [], ["      第二段"]],
  [
    "a note defined twice",
    "[^n]: 第一\n\n    第一之二\n\n[^N]: 第二\n\n    第二之二",
    ["    第一之二", "    第二之二"],
    [],
  ],
];

describe("a note's body", () => {
  it.each(NOTES)("%s is cut only between its paragraphs", (_, note, cut, kept) => {
    const text = REFERENCED + note + AFTER;
    const { bounds, continued } = markdown_piece_cut(text, 1, true);
    for (const line of cut) {
      const at = text.indexOf(line);
      expect(bounds).toContain(at);
      // The note it continues is the one defined last before it.
      expect(continued.get(at)).toMatchObject({ note: "N", at: text.lastIndexOf("\n[^", at) + 1 });
    }
    for (const line of kept) expect(bounds).not.toContain(text.indexOf(line));
  });

  it.each(NOTES)("%s read a piece at a time draws as the whole text, before the index and after", (_, note) => {
    const text = REFERENCED + note + AFTER;
    expect(html_in_pieces(text)).toBe(html(text));
    expect(html_in_pieces(text, false)).toBe(html(text));
  });
});

// A note whose body is more than a step may read: as many paragraphs as make `chars`.
function long_note(chars: number): string {
  const paragraphs: string[] = [];
  for (let i = 0, length = 0; length < chars; i += 1) {
    paragraphs.push(`    第${i}段注释，**重点**在此，见[^短]。`);
    length += paragraphs.at(-1)!.length + 2;
  }
  return (
    "正文[^big]。\n\n[^big]: 注释开头，**重点**。\n\n" + paragraphs.join("\n\n") + "\n\n尾[^big]。\n\n[^短]: 短注\n"
  );
}

const TEXT = long_note(30 * PIECE_CHARS);
const NOTE_AT = TEXT.indexOf("[^big]:");
const NOTE_END = TEXT.indexOf("尾[^big]");
const PARAGRAPHS = TEXT.slice(NOTE_AT, NOTE_END).match(/段注释/g)!.length;

// The list of notes the reading draws, once its index is built, as one element.
function notes_list(reading: PiecesReading): Element {
  const drawn: DrawnBlock[] = reading.cut.pieces.slice(1).flatMap((_, piece) => reading.read(piece));
  const sections = drawn.flatMap((block) =>
    "html" in block && block.html.type === "element" && block.html.tagName === "section" ? [block.html] : [],
  );
  expect(sections).toHaveLength(1);
  return sections[0];
}

const items = (section: Element): Element[] =>
  (section.children.find((child) => child.type === "element" && child.tagName === "ol") as Element).children.filter(
    (child): child is Element => child.type === "element",
  );

const paragraphs_in = (node: ElementContent): number =>
  node.type !== "element"
    ? 0
    : (node.tagName === "p" ? 1 : 0) + node.children.map(paragraphs_in).reduce((a, b) => a + b, 0);

function index_whole(reading: PiecesReading, skip?: number): IndexJournal {
  const journal = empty_journal();
  while (journal.at.phase !== "done") {
    const { phase, next } = journal.at;
    add_to_journal(
      journal,
      reading.index_step(() => false, phase === "pieces" && next === skip ? "skip" : "one"),
    );
  }
  return journal;
}

describe("a long note's body read a piece at a time", () => {
  it("is cut into pieces between its paragraphs, each read within a step's characters", () => {
    const reading = new PiecesReading(TEXT);
    const { pieces } = reading.cut;
    const in_note = pieces.filter((at) => at > NOTE_AT && at < NOTE_END);
    expect(in_note.length).toBeGreaterThan(10);
    // A piece ends at the first place past `PIECE_CHARS`: a paragraph more at most.
    const longest = Math.max(...pieces.slice(1).map((at, index) => at - pieces[index]));
    expect(longest).toBeLessThan(PIECE_CHARS + 100);
    expect_pieces_drawn_as_whole(TEXT);
  });

  it("is listed as one note with all its paragraphs, its references linked back", () => {
    const reading = new PiecesReading(TEXT);
    index_whole(reading);
    const [big, short] = items(notes_list(reading));
    expect(paragraphs_in(big)).toBe(PARAGRAPHS + 1);
    expect(big.properties.id).toBe("user-content-fn-big");
    expect(text_of(big).trim()).toMatch(new RegExp(`第${PARAGRAPHS - 1}段注释，重点在此，见2。 ↩ ↩2$`));
    expect(short.properties.id).toBe("user-content-fn-%E7%9F%AD");
  });

  it("goes on from the record of steps taken on another reader, part of the note read", () => {
    const whole = new PiecesReading(TEXT);
    index_whole(whole);
    const first = new PiecesReading(TEXT);
    const journal = empty_journal();
    // Half the pieces indexed on one reader, the rest on another.
    const half = Math.floor(first.cut.pieces.length / 2);
    while (journal.at.phase !== "pieces" || journal.at.next < half)
      add_to_journal(
        journal,
        first.index_step(() => false, "one"),
      );
    const second = new PiecesReading(TEXT, undefined, journal);
    index_whole(second);
    expect(notes_list(second)).toEqual(notes_list(whole));
  });

  // Passed over: a piece inside the note, or the piece that defines it, whose lines are too many to
  // read in one step.
  it.each([
    ["a piece of it", 10 * PIECE_CHARS],
    ["the piece that defines it", 0],
  ])("is listed as its text where %s was passed over", (_, after) => {
    const reading = new PiecesReading(TEXT);
    const passed = reading.cut.pieces.findIndex((at) => at > NOTE_AT + after) - 1;
    index_whole(reading, passed);
    const [big] = items(notes_list(reading));
    expect(paragraphs_in(big)).toBe(1);
    expect(text_of(big)).toContain("注释开头，**重点**。");
    expect(text_of(big)).toContain(`第${PARAGRAPHS - 1}段注释，**重点**在此，见[^短]。`);
  });
});
