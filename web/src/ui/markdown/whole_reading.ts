// A text read whole, once: the reading the page draws, whatever it draws at a time. The text's units
// follow its blocks as this reading found them: a unit ends only where a block does, or between the
// rows of a block too long to draw at once (a list's items, a table's rows, a code block's lines,
// the footnotes' notes), which is then drawn a run of rows at a time and joins again as one block.
// What is drawn as plain text follows the one size rule of every reading (`block_size.ts`, through
// `read_span`), its lines kept.
import type { Element } from "hast";
import {
  LONG_BLOCK_CHARS,
  NOTES_PER_UNIT,
  PREVIEW_CHARS,
  PREVIEW_FROM_CHARS,
  PREVIEW_LINES,
  UNIT_CHARS,
} from "../limits";
import { is_line_start, line_starts } from "../plain_text/line_ends";
import type { Chapter, Cut, DrawnBlock } from "./document_model";
import { draw_span, in_plain_run, read_span } from "./draw_span";
import { inner_starts } from "./nested_runs";
import { chapters_of, split_section } from "./drawn_html";
import { markdown_piece_cut } from "./piece_cutter";
import { range_of, unit_ends } from "./units";

/** What a whole reading gives the page: the text as one piece cut into units, its blocks, and its
 *  chapters. */
export type WholeReading = { cut: Cut; blocks: DrawnBlock[]; chapters: Chapter[] };

/** The text read whole: the blocks beyond the Markdown limits drawn as the plain text they are. */
export function read_whole(text: string): WholeReading {
  const read = read_span({ text, from: 0, to: text.length });
  const { offset, ends } = read;
  const units = [0];
  const cut = (at: number) => {
    if (at > units[units.length - 1] && at < text.length) units.push(at);
  };
  // `[from, to)` in units of runs of its lines; code only where a line begins, as
  // each of its lines is drawn in the unit it begins in.
  const cut_lines = (from: number, to: number, lines_whole: boolean) => {
    for (const end of unit_ends(text, from, to)) {
      if (!lines_whole || is_line_start(text, end)) cut(end);
    }
  };
  read.tree.children.forEach((block, index) => {
    const from = offset(block);
    const to = ends[index];
    const long = to - from > LONG_BLOCK_CHARS;
    // Drawn as plain text, which joins the plain text around it: only its length cuts it.
    if (in_plain_run(read, from)) {
      cut_lines(from, to, false);
    } else if (long && (block.type === "list" || block.type === "table" || block.type === "blockquote")) {
      cut(from);
      for (const at of inner_starts(block, offset)) {
        if (at - units[units.length - 1] >= UNIT_CHARS) cut(at);
      }
      cut(to);
    } else if (long && block.type === "code") {
      cut(from);
      cut_lines(from, to, true);
      cut(to);
    } else if (long && (block.type === "footnoteDefinition" || block.type === "definition")) {
      // Drawn elsewhere, or nowhere: only its length cuts it.
      cut_lines(from, to, false);
    } else if (from - units[units.length - 1] >= UNIT_CHARS) {
      cut(from);
    }
  });
  units.push(text.length);
  const { blocks, section } = draw_span(read, (at) => range_of(units, at), { kind: "own" });
  if (section) {
    const last = units.length - 2;
    const notes = section_notes(section);
    const split = split_section(section, notes > NOTES_PER_UNIT ? Math.ceil(notes / NOTES_PER_UNIT) : 1);
    // A long list of notes takes units of its own after the text's end, of `UNIT_CHARS` each.
    if (split.length > 1) split.forEach((_, run) => units.push(text.length + (run + 1) * UNIT_CHARS));
    split.forEach((html, run) => blocks.push({ unit: split.length > 1 ? last + 1 + run : last, html }));
  }
  return { cut: { pieces: [0, text.length], units }, blocks, chapters: chapters_of(blocks) };
}

// The notes of a footnotes' section.
function section_notes(section: Element): number {
  const list = section.children.find((child): child is Element => child.type === "element" && child.tagName === "ol");
  return list ? list.children.filter((child) => child.type === "element").length : 0;
}

/** What a long text's first view may read: its first characters, or lines where they are short. */
export function preview_head(text: string): string {
  const starts = line_starts(text, 0, Math.min(text.length, 4 * PREVIEW_CHARS));
  return text.slice(0, starts[4 * PREVIEW_LINES] ?? 4 * PREVIEW_CHARS);
}

/** A quick first view of a long text: its beginning up to a piece's end read on its own, the rest
 *  as plain text; null for a text read whole at once. */
export function read_preview(text: string): WholeReading | null {
  if (text.length < PREVIEW_FROM_CHARS) return null;
  // The beginning ends where a piece may, inside a long list, table or code block too: a text with no
  // such place near its start has no first view.
  const head = preview_head(text);
  const end = markdown_piece_cut(head, Math.ceil(head.length / 4), true).bounds[1];
  if (end >= head.length) return null;
  const beginning = read_whole(text.slice(0, end));
  // A beginning that lists many notes after it is left to the whole reading.
  if (beginning.cut.units[beginning.cut.units.length - 1] !== end) return null;
  const units = [...beginning.cut.units, ...unit_ends(text, end)];
  return {
    cut: { pieces: [0, text.length], units },
    blocks: [...beginning.blocks, { from: end, to: text.length }],
    chapters: beginning.chapters,
  };
}
