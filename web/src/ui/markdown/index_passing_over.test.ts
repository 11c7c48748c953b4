import type { Nodes } from "hast";
import { describe, expect, it } from "vitest";
import { add_to_journal, empty_journal, type IndexJournal, type IndexPace, type IndexPhase } from "./index_journal";
import { PiecesReading } from "./pieces_reading";
import { summary_of } from "./testing/document_summary";
import { drawn_units } from "./testing/whole_markdown";

const padding = "正文。".repeat(40);
// A text of a piece a paragraph: note a is defined in a piece of its own between two references to
// it, and references note b, defined after it; a link is defined at the end.
const TEXT = [
  `第一段${padding}见注[^a]与[甲][l1]。`,
  `第二段${padding}见注[^b]。`,
  `[^a]: 注释甲${padding}，另见[^b]。`,
  `第三段${padding}再见注[^a]。`,
  `[^b]: 注释乙${padding}。`,
  `第四段${padding}。`,
  `[l1]: https://example.com/1`,
].join("\n\n");
const LEAST = 100;

const text_of = (node: Nodes): string =>
  node.type === "text" ? node.value : "children" in node ? node.children.map(text_of).join("") : "";

// Which step the index passes over.
type Picks = (at: { phase: IndexPhase; next: number }, reading: PiecesReading) => boolean;

// The text read a piece at a time, its index built a piece or note a step, passing over the one
// `passes` picks; the units drawn after.
function read_passing_over(passes: Picks) {
  const reading = new PiecesReading(TEXT, LEAST);
  let at: { phase: IndexPhase; next: number } = { phase: "definitions", next: 0 };
  while (at.phase !== "done") at = reading.index_step(() => false, passes(at, reading) ? "skip" : "one").at;
  const drawings = reading.cut.pieces.slice(1).map((_, piece) => reading.read(piece));
  return { cut: reading.cut, units: drawn_units(TEXT, reading.cut, drawings) };
}

// The piece that holds `source`.
const piece_of = (reading: PiecesReading, source: string) => {
  const at = TEXT.indexOf(source);
  return reading.cut.pieces.findIndex((start, piece) => start <= at && at < reading.cut.pieces[piece + 1]);
};

// The index passing over the step of `phase` on the piece that holds `source`.
const on =
  (phase: IndexPhase, source: string): Picks =>
  (at, reading) =>
    at.phase === phase && at.next === piece_of(reading, source);

// Each with the references to notes drawn: the text's three, and note a's to note b where a is drawn.
const PASSING_OVER: Array<[string, Picks, number]> = [
  ["the definitions of the piece that defines a note", on("definitions", "[^a]:"), 4],
  ["the drawing of the piece that defines a note", on("pieces", "[^a]:"), 4],
  ["the definitions of the piece that defines a link", on("definitions", "[l1]:"), 4],
  ["the drawing of the piece that defines a link", on("pieces", "[l1]:"), 4],
  ["the drawing of the piece with the first reference to a note and a link", on("pieces", "第一段"), 4],
  ["the drawing of a middle piece that references a note", on("pieces", "第三段"), 4],
  ["the drawing of the first note listed, listed as its text", (at) => at.phase === "notes" && at.next === 0, 3],
];

describe("the index passing over a piece or note", () => {
  it("is cut into a piece a paragraph", () => {
    expect(new PiecesReading(TEXT, LEAST).cut.pieces).toHaveLength(8);
  });

  it.each(PASSING_OVER)("passing over %s keeps the document whole", (_, passes, marks) => {
    const { units } = read_passing_over(passes);
    const summary = summary_of(units);
    expect(summary.broken).toEqual([]);
    // Every note is listed in its place, each reference numbered as its note is listed and linked
    // back to from it, as the outline drew them before the index.
    expect(summary.notes).toEqual(["user-content-fn-a", "user-content-fn-b"]);
    expect(summary.note_marks).toHaveLength(marks);
    for (const mark of summary.note_marks) {
      const [number, id] = mark.split(" ");
      const note = id.replace(/^user-content-fnref-/, "").replace(/-\d+$/, "");
      expect(summary.notes.indexOf(`user-content-fn-${note}`) + 1, mark).toBe(Number(number));
      expect(summary.back_links).toContain(`#${id}`);
    }
    expect(summary.back_links).toHaveLength(summary.note_marks.length);
    expect(summary.links).toContain("https://example.com/1");
    // Nothing is lost, and nothing is drawn raw: every paragraph's and note's words, no reference or
    // definition as text.
    const drawn = units.map(text_of).join("");
    for (const words of ["第一段", "第二段", "注释甲", "第三段", "注释乙", "第四段"]) expect(drawn).toContain(words);
    expect(drawn).not.toMatch(/\[\^|\]\[|\]:/);
  });

  it("leaves the index as the journal of its finished steps says after a step that throws", () => {
    const reading = new PiecesReading(TEXT, LEAST);
    const journal = empty_journal();
    // What a step tells it finished, and its reply, as the page keeps them.
    const keep = (added: IndexJournal) => add_to_journal(journal, added);
    const step = (more: () => boolean, pace: IndexPace) => keep(reading.index_step(more, pace, keep));
    const phase = () => journal.at.phase;
    while (phase() !== "pieces") step(() => false, "one");
    // A step that throws once it has drawn two pieces: its reply never comes.
    let calls = 0;
    const throws = () => {
      if (++calls === 2) throw new Error("failed");
      return true;
    };
    expect(() => step(throws, "steps")).toThrow("failed");
    while (phase() !== "done") step(() => true, "steps");
    const drawings = (from: PiecesReading) => from.cut.pieces.slice(1).map((_, piece) => from.read(piece));
    const whole = summary_of(read_passing_over(() => false).units);
    // The same reader, and a new one opened with the journal, draw the text as though nothing failed.
    for (const from of [reading, new PiecesReading(TEXT, LEAST, journal)]) {
      expect(summary_of(drawn_units(TEXT, from.cut, drawings(from)))).toEqual(whole);
    }
    expect(whole.note_marks).toHaveLength(4);
  });
});
