// A text read whole, once: the reading the page draws, whatever it draws at a time. The text's units
// follow its blocks as this reading found them: a unit ends only where a block does, or between the
// rows of a block too long to draw at once (a list's items, a table's rows, a code block's lines,
// the footnotes' notes), which is then drawn a run of rows at a time and joins again as one block.
// A block beyond what can be drawn at once otherwise (a paragraph of too many elements or characters)
// is drawn as the plain text it is, its lines kept.
import type { Element } from "hast";
import type { Code, Nodes, Root as MarkdownRoot, RootContent } from "mdast";
import { first_where } from "../first_where";
import { confine_direction_marks } from "./direction_marks";
import {
  chapters_of,
  count_elements,
  line_starts,
  MOST_BLOCK_CHARS,
  MOST_BLOCK_ELEMENTS,
  NOTES_PER_UNIT,
  plain_units,
  range_of,
  split_section,
  UNIT_CHARS,
  type Chapter,
  type Cut,
  type DrawnBlock,
} from "./document_model";
import { html_as_text, read_blocks, safe_addresses } from "./gfm_reader";
import { within_markdown_limits } from "./limits";
import { markdown_piece_bounds, read_as_markdown } from "./piece_cutter";
import { markdown_tree_to_blocks } from "./tree_to_html";

/** A list, table or code block longer than this is drawn a run of its rows at a time. */
export const LONG_BLOCK_CHARS = 20_000;

/** What a whole reading gives the page: the text as one piece cut into units, its blocks, and its
 *  chapters. */
export type WholeReading = { cut: Cut; blocks: DrawnBlock[]; chapters: Chapter[] };

const BLANK = /^[ \t]*$/;
const LINE = /[^\r\n]+/g;
// What a line of a block drawn as plain text is read as: nothing a reader does work on.
const HELD_LINE = "\uFFFC";

// The text to read: each block beyond the Markdown limits (`limits.ts`) held by as many lines of a
// placeholder, the first a heading, so that it continues no block before it; the spans of those
// blocks, which are drawn as the plain text they are.
function with_plain_blocks_held(text: string): { source: string; plain: Array<[number, number]> } {
  if (within_markdown_limits(text)) return { source: text, plain: [] };
  const bounds = markdown_piece_bounds(text, 1);
  const blocks: string[] = [];
  const plain: Array<[number, number]> = [];
  for (let index = 0; index + 1 < bounds.length; index += 1) {
    const block = text.slice(bounds[index], bounds[index + 1]);
    if (read_as_markdown(block)) {
      blocks.push(block);
      continue;
    }
    plain.push([bounds[index], bounds[index + 1]]);
    let first = true;
    blocks.push(
      block.replace(LINE, (line) => {
        if (BLANK.test(line)) return line;
        const held = first ? "# " + HELD_LINE : HELD_LINE;
        first = false;
        return held;
      }),
    );
  }
  return { source: blocks.join(""), plain };
}

/** The text read whole: the blocks beyond the Markdown limits drawn as the plain text they are. */
export function read_whole(text: string): WholeReading {
  const { source, plain: plain_spans } = with_plain_blocks_held(text);
  // Direction controls are closed at line ends and blocks beyond the limits are held, which changes
  // characters but never a line: a node's place in the text is the start of its line.
  const lines = line_starts(text, 0, text.length);
  const offset = (node: Nodes) => lines[(node.position?.start.line ?? 1) - 1] ?? text.length;
  const tree: MarkdownRoot = { type: "root", children: read_blocks(confine_direction_marks(source)) };
  html_as_text(tree);
  const in_plain_span = (at: number) => {
    const span = plain_spans[first_where(0, plain_spans.length, (index) => plain_spans[index][0] > at) - 1];
    return span !== undefined && span[0] <= at && at < span[1];
  };

  const units = [0];
  const cut = (at: number) => {
    if (at > units[units.length - 1] && at < text.length) units.push(at);
  };
  // The lines of `[from, to)`, a unit at least every `UNIT_CHARS`.
  const cut_lines = (from: number, to: number) => {
    for (
      let line = first_where(0, lines.length, (index) => lines[index] >= from);
      line < lines.length && lines[line] < to;
      line += 1
    ) {
      if (lines[line] - units[units.length - 1] >= UNIT_CHARS) cut(lines[line]);
    }
  };
  const plain = new Set<RootContent>();
  const blocks = tree.children;
  const ends = blocks.map((_, index) => (index + 1 < blocks.length ? offset(blocks[index + 1]) : text.length));
  const index_of = new Map(blocks.map((block, index) => [block, index]));
  blocks.forEach((block, index) => {
    const from = offset(block);
    const to = ends[index];
    const long = to - from > LONG_BLOCK_CHARS;
    if (long && (block.type === "list" || block.type === "table")) {
      cut(from);
      for (const row of block.children) {
        const at = offset(row);
        if (at - units[units.length - 1] >= UNIT_CHARS) cut(at);
      }
      cut(to);
    } else if (in_plain_span(from) || (to - from > MOST_BLOCK_CHARS && block.type !== "code")) {
      // Drawn as plain text, which joins the plain text around it: only its length cuts it.
      plain.add(block);
      cut_lines(from, to);
    } else if (long && block.type === "code") {
      cut(from);
      cut_lines(from, to);
      cut(to);
    } else if (from - units[units.length - 1] >= UNIT_CHARS) {
      cut(from);
    }
  });
  units.push(text.length);
  const unit_at = (at: number) => range_of(units, at);

  const { blocks: drawn_blocks, section } = markdown_tree_to_blocks(tree, (node) => unit_at(offset(node)));
  const drawn: DrawnBlock[] = [];
  // Plain text that runs on from the plain text before it is one run: its lines stay lines.
  const as_plain = (node: RootContent) => {
    const from = offset(node);
    const to = ends[index_of.get(node)!];
    const last = drawn[drawn.length - 1];
    if (last && "to" in last && last.to === from) last.to = to;
    else drawn.push({ from, to });
  };
  let last_plain: Nodes | undefined;
  for (const { node, html } of drawn_blocks) {
    const top = node as RootContent;
    if (plain.has(top)) {
      if (last_plain !== top) as_plain(top);
      last_plain = top;
      continue;
    }
    const split_rows = html.type === "element" && (html.properties.dataContinues || html.properties.dataContinued);
    if (!split_rows && index_of.has(top) && count_elements(html) > MOST_BLOCK_ELEMENTS) {
      as_plain(top);
      continue;
    }
    if (top.type === "code" && html.type === "element") {
      drawn.push(...code_runs(text, top, html, lines, unit_at));
      continue;
    }
    safe_addresses(html);
    drawn.push({ unit: unit_at(offset(node)), html });
  }
  if (section) {
    safe_addresses(section);
    const last = units.length - 2;
    const notes = section_notes(section);
    const split = split_section(section, notes > NOTES_PER_UNIT ? Math.ceil(notes / NOTES_PER_UNIT) : 1);
    // A long list of notes takes units of its own after the text's end, of `UNIT_CHARS` each.
    if (split.length > 1) split.forEach((_, run) => units.push(text.length + (run + 1) * UNIT_CHARS));
    split.forEach((html, run) => drawn.push({ unit: split.length > 1 ? last + 1 + run : last, html }));
  }
  return { cut: { pieces: [0, text.length], units }, blocks: drawn, chapters: chapters_of(drawn) };
}

const FENCE = /^ {0,3}(?:`{3,}|~{3,})/;
const LINES_WITH_ENDS = /[^\r\n]*(?:\r\n|\r|\n)|[^\r\n]+$/g;

// A code block's drawing, in runs of its lines by the unit each line is in: each run a code block of
// its own, marked as continuing the one before or continued by the one after; joined, their code is
// the block's.
function code_runs(
  text: string,
  node: Code,
  html: Element,
  lines: readonly number[],
  unit_at: (at: number) => number,
): DrawnBlock[] {
  const start_line = (node.position?.start.line ?? 1) - 1;
  const first_line = start_line + (FENCE.test(text.slice(lines[start_line], lines[start_line] + 8)) ? 1 : 0);
  const unit_of_line = (line: number) => unit_at(lines[Math.min(line, lines.length - 1)]);
  const code = html.children[0];
  const own = node.value.match(LINES_WITH_ENDS) ?? [];
  if (code?.type !== "element" || unit_of_line(first_line) === unit_of_line(first_line + own.length - 1)) {
    return [{ unit: unit_of_line(start_line), html }];
  }
  const runs: Array<{ unit: number; lines: string[] }> = [];
  own.forEach((line, index) => {
    const unit = unit_of_line(first_line + index);
    if (runs.at(-1)?.unit !== unit) runs.push({ unit, lines: [] });
    runs.at(-1)!.lines.push(line);
  });
  return runs.map(({ unit, lines: run }, index) => {
    const properties: Element["properties"] = { ...html.properties };
    if (index > 0) properties.dataContinues = true;
    if (index + 1 < runs.length) properties.dataContinued = true;
    const value = run.join("") + (index + 1 === runs.length ? "\n" : "");
    const inner: Element = { ...code, children: [{ type: "text", value }] };
    return { unit, html: { ...html, properties, children: [inner] } };
  });
}

// The notes of a footnotes' section.
function section_notes(section: Element): number {
  const list = section.children.find((child): child is Element => child.type === "element" && child.tagName === "ol");
  return list ? list.children.filter((child) => child.type === "element").length : 0;
}

/** The beginning of a text at least this long is read and drawn first, while the whole is read. */
export const PREVIEW_FROM_CHARS = 40_000;
/** How much of the text the quick first view reads, at least. */
const PREVIEW_CHARS = 12_000;

/** A quick first view of a long text: its beginning up to a piece's end read on its own, the rest
 *  as plain text; null for a text read whole at once. */
export function read_preview(text: string): WholeReading | null {
  if (text.length < PREVIEW_FROM_CHARS) return null;
  // The beginning ends where a piece may: a text with no such place near its start has no first view.
  const head = text.slice(0, 4 * PREVIEW_CHARS);
  const end = markdown_piece_bounds(head, PREVIEW_CHARS)[1];
  if (end >= head.length) return null;
  const beginning = read_whole(text.slice(0, end));
  // A beginning that lists many notes after it is left to the whole reading.
  if (beginning.cut.units[beginning.cut.units.length - 1] !== end) return null;
  const units = beginning.cut.units;
  plain_units(text, end, units);
  return {
    cut: { pieces: [0, text.length], units },
    blocks: [...beginning.blocks, { from: end, to: text.length }],
    chapters: beginning.chapters,
  };
}
