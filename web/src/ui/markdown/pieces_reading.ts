// A text read a piece at a time, when it is not read whole (`whole_reading.ts`): too long for one
// reading, or one that missed its deadline. The text is cut into pieces (`piece_cutter.ts`) and each
// piece into units of about `UNIT_CHARS` at its line ends. A piece is read knowing the whole text's
// definitions: the pieces that may hold one are read for them first (`index`), and where footnotes
// exist every piece is read for its references (`references`), so that a piece numbers its
// footnotes as the whole text does and the last one lists them. Each step is one piece's work, so
// the page can give each its own deadline.
import type { Element } from "hast";
import type { Definition, FootnoteDefinition, Nodes, Root as MarkdownRoot } from "mdast";
import { confine_direction_marks } from "./direction_marks";
import {
  chapters_of,
  count_elements,
  line_starts,
  MOST_BLOCK_CHARS,
  MOST_BLOCK_ELEMENTS,
  NOTES_PER_UNIT,
  range_of,
  split_section,
  UNIT_CHARS,
  type Chapter,
  type Cut,
  type DrawnBlock,
} from "./document_model";
import { within_markdown_limits } from "./limits";
import { markdown_piece_bounds, may_hold_definition, read_as_markdown } from "./piece_cutter";
import { html_as_text, read_blocks, safe_addresses } from "./gfm_reader";
import { markdown_tree_to_blocks, type WholeText } from "./tree_to_html";

const LINE_END = /\r\n|\r|\n/g;
const FOOTNOTE_DEFINITION_LINE = /^\[\^[^\]\n]+\]:/gm;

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
  const notes = text.match(FOOTNOTE_DEFINITION_LINE)?.length ?? 0;
  for (let run = 1; notes > NOTES_PER_UNIT && run <= Math.ceil(notes / NOTES_PER_UNIT); run += 1) {
    units.push(text.length + run * UNIT_CHARS);
  }
  const defining = pieces
    .slice(0, -1)
    .flatMap((start, piece) => (may_hold_definition(text.slice(start, pieces[piece + 1])) ? [piece] : []));
  return { pieces, units, defining };
}

// The source of a definition's label, brackets and all, from the `[` that opens it.
function label_source(text: string, from: number): string {
  for (let at = from + 1; at < text.length; at += 1) {
    const char = text[at];
    if (char === "\\") at += 1;
    else if (char === "]") return text.slice(from, at + 1);
  }
  return text.slice(from);
}

// An identifier as the reader keys it, upper-cased as the HTML step looks it up.
const key_of = (label: string) =>
  label
    .replace(/[\t\n\r ]+/g, " ")
    .replace(/^ | $/g, "")
    .toLowerCase()
    .toUpperCase();

// Every bracketed run of a piece that may be a reference's label.
const MAY_BE_LABEL = /\[((?:[^\\[\]]|\\[\s\S]){1,999})\]/g;

/** A definition and the piece it was read from. */
type Known<T> = { node: T; source: string; piece: number };

export class PiecesReading {
  readonly cut: Cut;
  readonly links = new Map<string, Known<Definition>>();
  readonly notes = new Map<string, Known<FootnoteDefinition>>();
  /** The footnotes each piece references, in order, once read for them. */
  readonly references: Array<string[] | undefined>;
  private numbering: { order: string[]; before: Array<Map<string, number>> } | undefined;
  /** The definitions and footnotes as the HTML step takes them, while no piece adds to them. */
  private known: Pick<WholeText, "definitions" | "footnotes"> | undefined;

  constructor(
    readonly text: string,
    cut?: Cut,
  ) {
    this.cut = cut ?? cut_text(text);
    this.references = new Array(this.cut.pieces.length - 1);
  }

  // The pieces' runs to read as Markdown, and those beyond the limits, drawn as plain text.
  private segments(piece: number): Array<{ from: number; to: number; plain: boolean }> {
    const from = this.cut.pieces[piece];
    const source = this.text.slice(from, this.cut.pieces[piece + 1]);
    if (within_markdown_limits(source)) return [{ from, to: from + source.length, plain: false }];
    const bounds = markdown_piece_bounds(source, 1);
    return bounds.slice(1).map((end, index) => {
      const block = source.slice(bounds[index], end);
      return { from: from + bounds[index], to: from + end, plain: !read_as_markdown(block) };
    });
  }

  // The definitions of the whole text that `source` may reference, written out for the reader to
  // know them; a thematic break ends them, so nothing of the piece continues a footnote.
  private preamble(source: string): { text: string; blocks: number } {
    if (this.links.size === 0 && this.notes.size === 0) return { text: "", blocks: 0 };
    const wanted = new Set<string>();
    for (const [, label] of source.matchAll(MAY_BE_LABEL)) {
      const link = this.links.get(key_of(label));
      if (link) wanted.add(link.source);
      const note = label.startsWith("^") ? this.notes.get(key_of(label.slice(1))) : undefined;
      if (note) wanted.add(note.source);
    }
    if (wanted.size === 0) return { text: "", blocks: 0 };
    const lines = [...wanted].map((label) => `${label}: x\n\n`);
    return { text: lines.join("") + "***\n\n", blocks: wanted.size + 1 };
  }

  // `[from, to)` of the text read as Markdown: its blocks with the offsets of the lines they start
  // on in the whole text (a list's items and a table's rows too).
  private read_segment(from: number, to: number, known: boolean): MarkdownRoot {
    const source = confine_direction_marks(this.text.slice(from, to));
    const { text: preamble, blocks: skipped } = known ? this.preamble(source) : { text: "", blocks: 0 };
    const preamble_lines = preamble.split("\n").length - 1;
    const starts = line_starts(this.text, from, to);
    const tree: MarkdownRoot = { type: "root", children: read_blocks(preamble + source).slice(skipped) };
    const place = (node: Nodes) => {
      const start = node.position?.start;
      if (start) start.offset = starts[Math.max(0, Math.min(start.line - 1 - preamble_lines, starts.length - 1))];
    };
    for (const block of tree.children) {
      place(block);
      if (block.type === "list" || block.type === "table") block.children.forEach(place);
    }
    html_as_text(tree);
    return tree;
  }

  /** Reads the piece for the definitions it holds; true when the text has footnotes so far. */
  index(piece: number): boolean {
    this.known = undefined;
    for (const { from, to, plain } of this.segments(piece)) {
      if (plain) continue;
      const source = confine_direction_marks(this.text.slice(from, to));
      const collect = (node: Nodes) => {
        const offset = node.position?.start.offset;
        if ((node.type === "definition" || node.type === "footnoteDefinition") && offset !== undefined) {
          const known: Map<string, Known<Definition | FootnoteDefinition>> = node.type === "definition"
            ? this.links
            : this.notes;
          const key = node.identifier.toUpperCase();
          if (!known.has(key)) known.set(key, { node, source: label_source(source, offset), piece });
        }
        if ("children" in node) node.children.forEach(collect);
      };
      read_blocks(source).forEach(collect);
    }
    return this.notes.size > 0;
  }

  /** Reads the piece for the footnotes it references, in order (not those inside definitions), and
   *  its footnotes again, now that the whole text's definitions are known to what they reference. */
  read_references(piece: number): void {
    const found: string[] = [];
    const renewed = new Set<string>();
    const collect = (node: Nodes, inside = false) => {
      if (node.type === "footnoteReference" && !inside) found.push(node.identifier.toUpperCase());
      if (node.type === "footnoteDefinition") {
        const key = node.identifier.toUpperCase();
        const known = this.notes.get(key);
        if (known?.piece === piece && !inside && !renewed.has(key)) known.node = node;
        renewed.add(key);
      }
      const within = inside || node.type === "footnoteDefinition" || node.type === "definition";
      if ("children" in node) node.children.forEach((child) => collect(child, within));
    };
    for (const { from, to, plain } of this.segments(piece)) {
      if (!plain) collect(this.read_segment(from, to, true));
    }
    this.references[piece] = found;
    this.numbering = undefined;
    this.known = undefined;
  }

  private whole(piece: number): WholeText {
    this.known ??= {
      definitions: new Map([...this.links].map(([key, { node }]) => [key, node])),
      footnotes: new Map([...this.notes].map(([key, { node }]) => [key, node])),
    };
    const { definitions, footnotes } = this.known;
    const last = piece === this.cut.pieces.length - 2;
    if (footnotes.size === 0) return { definitions, footnotes, order: [], references: new Map(), last };
    if (!this.numbering) {
      const order: string[] = [];
      const seen = new Set<string>();
      const before: Array<Map<string, number>> = [];
      const counts = new Map<string, number>();
      this.references.forEach((ids, index) => {
        before[index] = new Map(counts);
        for (const id of ids ?? []) {
          counts.set(id, (counts.get(id) ?? 0) + 1);
          if (!seen.has(id)) order.push(id);
          seen.add(id);
        }
      });
      this.numbering = { order, before };
    }
    return { definitions, footnotes, order: this.numbering.order, references: this.numbering.before[piece], last };
  }

  /** The piece's drawing: its blocks in their units; a block too large to draw at once, or beyond the
   *  Markdown limits, as plain text. */
  read(piece: number): DrawnBlock[] {
    const units = this.cut.units;
    const unit_of = (node: Nodes) => range_of(units, node.position?.start.offset ?? this.cut.pieces[piece]);
    const drawn: DrawnBlock[] = [];
    const whole = this.whole(piece);
    let section: Element | undefined;
    for (const { from, to, plain } of this.segments(piece)) {
      if (plain) {
        drawn.push({ from, to });
        continue;
      }
      const cut = markdown_tree_to_blocks(this.read_segment(from, to, true), whole, unit_of);
      section = cut.section ?? section;
      // Where each block's source ends: where the next block that begins after it begins.
      const starts = cut.blocks.map(({ node }) => node.position?.start.offset ?? from);
      const ends: number[] = [];
      for (let index = starts.length - 1, end = to; index >= 0; index -= 1) {
        if (index + 1 < starts.length && starts[index + 1] > starts[index]) end = starts[index + 1];
        ends[index] = end;
      }
      cut.blocks.forEach(({ node, html }, index) => {
        safe_addresses(html);
        const at = starts[index];
        const end = ends[index];
        if (end - at <= MOST_BLOCK_CHARS && count_elements(html) <= MOST_BLOCK_ELEMENTS) {
          drawn.push({ unit: unit_of(node), html });
        } else {
          drawn.push({ from: at, to: end });
        }
      });
    }
    if (section) {
      safe_addresses(section);
      const last = range_of(units, Math.max(0, this.cut.pieces[piece + 1] - 1));
      const runs = split_section(section, units.length - 2 - last);
      runs.forEach((html, index) => drawn.push({ unit: runs.length > 1 ? last + 1 + index : last, html }));
    }
    return drawn;
  }

  /** The piece's chapters: its headings of levels 1 to 3 that are not kept from view. */
  chapters(piece: number): Chapter[] {
    const source = this.text.slice(this.cut.pieces[piece], this.cut.pieces[piece + 1]);
    return MAY_HOLD_HEADING.test(source) ? chapters_of(this.read(piece)) : [];
  }
}

// Every heading starts with "#" or stands above a line of "=" or "-" (inside a quote or a list item
// too); a piece with neither holds none.
const MAY_HOLD_HEADING = /#|^[ \t>]*(?:=+|-+)[ \t]*$/m;
