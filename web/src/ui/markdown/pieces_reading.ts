// A text read a piece at a time, when it is not read whole (`whole_reading.ts`): too long for one
// reading, or one whose reading missed its deadline. The text is cut into pieces at block boundaries
// ahead of reading (`piece_cutter.ts`), each piece into units of about `UNIT_CHARS` at its line ends,
// and each piece is read alone, within a deadline of its own: nothing is read ahead of the piece the
// view wants. A piece knows only its own definitions: a reference whose definition is in another
// piece stays the text it is, a piece lists the notes it references after itself, and a note that no
// reference of its piece names is drawn where it stands as the text it is, so nothing is lost.
import type { Nodes, Root as MarkdownRoot } from "mdast";
import { confine_direction_marks } from "./direction_marks";
import {
  chapters_of,
  count_elements,
  line_starts,
  MOST_BLOCK_CHARS,
  MOST_BLOCK_ELEMENTS,
  range_of,
  UNIT_CHARS,
  type Chapter,
  type Cut,
  type DrawnBlock,
} from "./document_model";
import { html_as_text, read_blocks, safe_addresses } from "./gfm_reader";
import { within_markdown_limits } from "./limits";
import { markdown_piece_bounds, read_as_markdown } from "./piece_cutter";
import { markdown_tree_to_blocks } from "./tree_to_html";

const LINE_END = /\r\n|\r|\n/g;

/** Cuts `text` into pieces and units. */
export function cut_text(text: string, least?: number): Cut {
  const pieces = markdown_piece_bounds(text, least);
  const units = [0];
  for (let piece = 0; piece + 1 < pieces.length; piece += 1) {
    const end = pieces[piece + 1];
    let from = pieces[piece];
    while (end - from > UNIT_CHARS) {
      LINE_END.lastIndex = from + UNIT_CHARS;
      const found = LINE_END.exec(text);
      const next = found ? found.index + found[0].length : end;
      if (next >= end) break;
      units.push(next);
      from = next;
    }
    units.push(end);
  }
  if (text.length === 0) units.push(0);
  return { pieces, units };
}

// The notes of a span that no reference of it names, as the plain text they are: their source, up
// to the next top-level block.
function unreferenced_notes(
  tree: MarkdownRoot,
  top_starts: readonly number[],
  to: number,
): Array<{ from: number; to: number }> {
  const referenced = new Set<string>();
  const collect = (node: Nodes) => {
    if (node.type === "footnoteReference") referenced.add(node.identifier.toUpperCase());
    if ("children" in node) node.children.forEach(collect);
  };
  collect(tree);
  return tree.children.flatMap((top, index): Array<{ from: number; to: number }> =>
    top.type === "footnoteDefinition" && !referenced.has(top.identifier.toUpperCase())
      ? [{ from: top_starts[index], to: top_starts[index + 1] ?? to }]
      : [],
  );
}

// Every heading starts with "#" or stands above a line of "=" or "-" (inside a quote or a list item
// too); a piece with neither holds none.
const MAY_HOLD_HEADING = /#|^[ \t>]*(?:=+|-+)[ \t]*$/m;

export class PiecesReading {
  readonly cut: Cut;

  constructor(
    readonly text: string,
    cut?: Cut,
  ) {
    this.cut = cut ?? cut_text(text);
  }

  // The piece's spans to read as Markdown, and those beyond the limits, drawn as plain text.
  private spans(piece: number): Array<{ from: number; to: number; plain: boolean }> {
    const from = this.cut.pieces[piece];
    const source = this.text.slice(from, this.cut.pieces[piece + 1]);
    if (within_markdown_limits(source)) return [{ from, to: from + source.length, plain: false }];
    const bounds = markdown_piece_bounds(source, 1);
    return bounds.slice(1).map((end, index) => {
      const block = source.slice(bounds[index], end);
      return { from: from + bounds[index], to: from + end, plain: !read_as_markdown(block) };
    });
  }

  // `[from, to)` of the text read as Markdown: its blocks with the offsets of the lines they start
  // on in the whole text (a list's items and a table's rows too).
  private read_span(from: number, to: number): MarkdownRoot {
    const starts = line_starts(this.text, from, to);
    const tree: MarkdownRoot = {
      type: "root",
      children: read_blocks(confine_direction_marks(this.text.slice(from, to))),
    };
    const place = (node: Nodes) => {
      const start = node.position?.start;
      if (start) start.offset = starts[Math.max(0, Math.min(start.line - 1, starts.length - 1))];
    };
    for (const block of tree.children) {
      place(block);
      if (block.type === "list" || block.type === "table") block.children.forEach(place);
    }
    html_as_text(tree);
    return tree;
  }

  /** The piece's drawing: its blocks in their units; a block too large to draw at once, or beyond the
   *  Markdown limits, or a note no reference of the piece names, as plain text. */
  read(piece: number): DrawnBlock[] {
    const units = this.cut.units;
    const unit_of = (node: Nodes) => range_of(units, node.position?.start.offset ?? this.cut.pieces[piece]);
    const drawn: DrawnBlock[] = [];
    const last_unit = range_of(units, Math.max(0, this.cut.pieces[piece + 1] - 1));
    for (const { from, to, plain } of this.spans(piece)) {
      if (plain) {
        drawn.push({ from, to });
        continue;
      }
      const tree = this.read_span(from, to);
      const { blocks, section } = markdown_tree_to_blocks(tree, unit_of);
      const tops = tree.children;
      const top_starts = tops.map((top) => top.position?.start.offset ?? from);
      // Where each block's source ends: where the next block, or the next top-level one, begins.
      const starts = blocks.map(({ node }) => node.position?.start.offset ?? from);
      const ends: number[] = [];
      for (let index = starts.length - 1, end = to, top = tops.length; index >= 0; index -= 1) {
        if (index + 1 < starts.length && starts[index + 1] > starts[index]) end = starts[index + 1];
        while (top > 0 && top_starts[top - 1] > starts[index]) top -= 1;
        ends[index] = Math.min(end, top < tops.length ? top_starts[top] : to);
      }
      const notes = unreferenced_notes(tree, top_starts, to);
      blocks.forEach(({ node, html }, index) => {
        const at = starts[index];
        while (notes.length > 0 && notes[0].from < at) drawn.push(notes.shift()!);
        safe_addresses(html);
        if (ends[index] - at <= MOST_BLOCK_CHARS && count_elements(html) <= MOST_BLOCK_ELEMENTS) {
          drawn.push({ unit: unit_of(node), html });
        } else {
          drawn.push({ from: at, to: ends[index] });
        }
      });
      drawn.push(...notes);
      if (section) {
        safe_addresses(section);
        drawn.push({ unit: last_unit, html: section });
      }
    }
    return drawn;
  }

  /** The piece's chapters: its headings of levels 1 to 3 that are not kept from view. */
  chapters(piece: number): Chapter[] {
    const source = this.text.slice(this.cut.pieces[piece], this.cut.pieces[piece + 1]);
    return MAY_HOLD_HEADING.test(source) ? chapters_of(this.read(piece)) : [];
  }
}
