// What the reader gives the page to draw, in whichever way it read the text. The words for the
// text's parts, used the same way in every file of this folder:
// - text: the whole Markdown string from the service; copy and export take it as it came.
// - block: one top-level element of a reading (a paragraph, a heading, a table, a list, ...), or a
//   run of the text `[from, to)` drawn as the plain text it is.
// - row: an item of a long list, a row of a long table, a line of a long code block or a note of the
//   footnotes' list: a block that long is drawn a run of its rows at a time.
// - unit: what the page draws or holds the room of, at a time, from one offset of the text to the
//   next: of a text read whole, whole blocks or a run of one long block's rows, of about
//   `UNIT_CHARS`; of a text read a piece at a time, a run of its lines of about as many
//   (`unit_ends`), a block drawn in the unit it begins in.
// - piece: what the reader reads at a time when the text is not read whole (too long or too slow):
//   the text is cut ahead of reading at block boundaries, or between the items of a long list, the
//   rows of a long table or the lines of long code (`piece_cutter.ts`), each piece within its own deadline. A text read whole is
//   one piece.
import type { Element, ElementContent, Nodes as HtmlNodes } from "hast";
import { first_where } from "../first_where";
import { UNIT_CHARS } from "../limits";
import { plain_runs } from "../plain_runs";
import { LINE_END } from "./markdown_syntax";

/** Where the text is cut: the start of every piece, and of every unit, each list ending with the
 *  text's end (a long list of notes takes units of its own after it). */
export type Cut = { pieces: number[]; units: number[] };

/** What a piece draws: HTML blocks, each in the unit its source begins in, and runs of the text
 *  `[from, to)` drawn as the plain text they are. */
export type DrawnBlock = { unit: number; html: ElementContent } | { from: number; to: number };

/** A heading of levels 1 to 3 as the chapter list shows it, in the unit that draws it, and its place
 *  among that unit's such headings. */
export type Chapter = { label: string; unit: number; nth: number };

// Where each line of `text.slice(from, to)` begins, in the whole text.
export function line_starts(text: string, from: number, to: number): number[] {
  const starts = [from];
  LINE_END.lastIndex = from;
  for (let found = LINE_END.exec(text); found && found.index < to; found = LINE_END.exec(text)) {
    starts.push(found.index + found[0].length);
  }
  return starts;
}

// The index of the range of `bounds` (starts, then the end) that holds `at`.
export function range_of(bounds: readonly number[], at: number): number {
  return first_where(1, bounds.length - 1, (index) => bounds[index] > at) - 1;
}

const CHAPTER_TAGS = new Set(["h1", "h2", "h3"]);

export function text_of(node: HtmlNodes): string {
  if (node.type === "text") return node.value;
  return "children" in node ? node.children.map(text_of).join("") : "";
}

// A heading kept from view (the footnotes' heading, class `sr-only`) is no chapter.
function chapter_headings(node: HtmlNodes, found: Element[] = []): Element[] {
  if (node.type === "element" && CHAPTER_TAGS.has(node.tagName)) {
    const classes = node.properties.className;
    if (!(Array.isArray(classes) && classes.includes("sr-only"))) found.push(node);
  }
  if ("children" in node) for (const child of node.children) chapter_headings(child, found);
  return found;
}

const is_element = (node: ElementContent): node is Element => node.type === "element";

// The footnotes' section in `runs` runs of its items, each run but the first continuing the one
// before (the heading stays with the first), each but the last continued.
export function split_section(section: Element, runs: number): Element[] {
  const list = section.children.find((child) => is_element(child) && child.tagName === "ol") as Element | undefined;
  if (!list || runs <= 1) return [section];
  const items = list.children.filter(is_element);
  const per = Math.ceil(items.length / runs);
  const split: Element[] = [];
  for (let from = 0; from < items.length; from += per) {
    const run = items
      .slice(from, from + per)
      .flatMap((item): ElementContent[] => [{ type: "text", value: "\n" }, item]);
    const ordered: Element = { ...list, properties: from ? { ...list.properties, start: from + 1 } : list.properties };
    ordered.children = [...run, { type: "text", value: "\n" }];
    const properties = { ...section.properties };
    if (from > 0) properties.dataContinues = true;
    if (from + per < items.length) properties.dataContinued = true;
    const heading = from ? [] : section.children.slice(0, section.children.indexOf(list));
    split.push({ ...section, properties, children: [...heading, ordered, { type: "text", value: "\n" }] });
  }
  return split;
}

export function count_elements(node: HtmlNodes): number {
  if (node.type !== "element") return 0;
  let count = 1;
  for (const child of node.children) count += count_elements(child);
  return count;
}

/** The chapters of the drawn blocks: their headings of levels 1 to 3, in order. */
export function chapters_of(blocks: readonly DrawnBlock[]): Chapter[] {
  const chapters: Chapter[] = [];
  const counts = new Map<number, number>();
  for (const block of blocks) {
    if (!("html" in block)) continue;
    for (const heading of chapter_headings(block.html)) {
      const nth = counts.get(block.unit) ?? 0;
      counts.set(block.unit, nth + 1);
      chapters.push({ label: text_of(heading).trim() || "正文", unit: block.unit, nth });
    }
  }
  return chapters;
}

/** Where `text[from, to)` is cut into units: the ends of its runs of lines (`plain_runs`), of about
 *  `UNIT_CHARS` each. */
export function unit_ends(text: string, from = 0, to = text.length): number[] {
  return plain_runs(text, UNIT_CHARS, from, to).map((run) => run.end);
}
