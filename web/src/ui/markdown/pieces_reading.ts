// A Markdown text read a piece at a time, away from the page: the reader's side of
// `markdown_reading.ts`. The text is cut into pieces (`markdown_pieces.ts`) and each piece into units
// of about `UNIT_CHARS` at its line ends, the parts the page draws or leaves out. A piece is read
// knowing the whole text's definitions: the pieces that may hold one are read for them first
// (`index`), and where footnotes exist every piece is read for its references (`references`), so
// that a piece numbers its footnotes as the whole text does and the last one lists them. Each step
// is one piece's work, so the page can give each its own deadline. The page decodes the named
// character references the text holds (`named_references.ts`) and sends them with each piece's work.
import type { Element, ElementContent, Nodes as HtmlNodes } from "hast";
import type { Definition, FootnoteDefinition, Nodes, Root as MarkdownRoot, RootContent } from "mdast";
import { confine_direction_marks } from "./direction_marks";
import { within_markdown_limits } from "./limits";
import { markdown_piece_bounds, may_hold_definition } from "./piece_cutter";
import { html_as_text, LIST_PART_CHARS, markdown_in_parts, read_blocks, safe_addresses } from "./gfm_reader";
import { reference_names, take_named_references, type DecodedNames } from "./named_references";
import { markdown_tree_to_blocks, type WholeText } from "./tree_to_html";

/** A unit is cut at the first line end after this many characters. */
export const UNIT_CHARS = 2_000;
/** A block of more elements than this is drawn as the plain text it is: it is too large to draw at
 *  once, and nothing inside it can be left out. */
export const MOST_BLOCK_ELEMENTS = 5_000;
/** Nor is a block whose source is longer than this drawn at once: its text would be laid out whole
 *  wherever a part of it is near the view. */
export const MOST_BLOCK_CHARS = 50_000;
/** A text defining more footnotes than this lists them in runs of about as many, each in a unit of
 *  its own after the text's end (a unit of `UNIT_CHARS` that holds no text). */
export const NOTES_PER_UNIT = 100;

const FOOTNOTE_DEFINITION_LINE = /^\[\^[^\]\n]+\]:/gm;

/** Where the text is cut: the start of every piece, and of every unit, each list ending with the
 *  text's end; and the pieces that may hold a definition. */
export type Cut = { pieces: number[]; units: number[]; defining: number[] };

/** What a piece draws: HTML blocks, each in the unit its source begins in, and runs of the text
 *  `[from, to)` drawn as the plain text they are. */
export type DrawnBlock = { unit: number; html: ElementContent } | { from: number; to: number };

/** A heading of levels 1 to 3 as the chapter list shows it, in the unit that draws it, and its place
 *  among that unit's such headings. */
export type PieceChapter = { label: string; unit: number; nth: number };

export type ReaderRequest =
  | { kind: "open"; doc: number; text: string; cut?: Cut }
  | { kind: "index" | "references" | "read" | "chapters"; doc: number; piece: number; decoded: DecodedNames }
  | { kind: "close"; doc: number };

export type ReaderReply =
  | { kind: "open"; doc: number; cut: Cut; names: string[] }
  | { kind: "index"; doc: number; piece: number; footnotes: boolean }
  | { kind: "references"; doc: number; piece: number }
  | { kind: "read"; doc: number; piece: number; blocks: DrawnBlock[] }
  | { kind: "chapters"; doc: number; piece: number; chapters: PieceChapter[] }
  | { kind: "closed"; doc: number };

const LINE_END = /\r\n|\r|\n/g;

/** Cuts `text` into pieces and units. */
export function cut_text(text: string, least?: number): Cut {
  const pieces = markdown_piece_bounds(text, least);
  const units = [0];
  for (let piece = 0; piece + 1 < pieces.length; piece += 1) {
    const end = pieces[piece + 1];
    let from = pieces[piece];
    while (end - from > UNIT_CHARS) {
      const feed = text.indexOf("\n", from + UNIT_CHARS);
      if (feed === -1 || feed + 1 >= end) break;
      units.push(feed + 1);
      from = feed + 1;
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

// Where each line of `text.slice(from, to)` begins, in the whole text.
function line_starts(text: string, from: number, to: number): number[] {
  const starts = [from];
  LINE_END.lastIndex = from;
  for (let found = LINE_END.exec(text); found && found.index < to; found = LINE_END.exec(text)) {
    starts.push(found.index + found[0].length);
  }
  return starts;
}

// The index of the range of `bounds` (starts, then the end) that holds `at`.
function range_of(bounds: readonly number[], at: number): number {
  let low = 0;
  let high = bounds.length - 2;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (bounds[middle] <= at) low = middle;
    else high = middle - 1;
  }
  return low;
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

class Document {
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
      return { from: from + bounds[index], to: from + end, plain: !within_markdown_limits(block) };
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
    const source = this.text.slice(from, to);
    const read_part = (part_from: number, part_to: number): RootContent[] => {
      const part = confine_direction_marks(source.slice(part_from, part_to));
      const { text: preamble, blocks: skipped } = known ? this.preamble(part) : { text: "", blocks: 0 };
      const preamble_lines = preamble.split("\n").length - 1;
      const starts = line_starts(this.text, from + part_from, from + part_to);
      const blocks = read_blocks(preamble + part).slice(skipped);
      const place = (node: Nodes) => {
        const start = node.position?.start;
        if (start) start.offset = starts[Math.max(0, Math.min(start.line - 1 - preamble_lines, starts.length - 1))];
      };
      for (const block of blocks) {
        place(block);
        if (block.type === "list" || block.type === "table") block.children.forEach(place);
      }
      return blocks;
    };
    const tree = markdown_in_parts(source, LIST_PART_CHARS, read_part, known) ?? {
      type: "root" as const,
      children: read_part(0, source.length),
    };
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
  chapters(piece: number): PieceChapter[] {
    const source = this.text.slice(this.cut.pieces[piece], this.cut.pieces[piece + 1]);
    if (!MAY_HOLD_HEADING.test(source)) return [];
    const chapters: PieceChapter[] = [];
    const counts = new Map<number, number>();
    for (const block of this.read(piece)) {
      if (!("html" in block)) continue;
      for (const heading of chapter_headings(block.html)) {
        const nth = counts.get(block.unit) ?? 0;
        counts.set(block.unit, nth + 1);
        chapters.push({ label: text_of(heading).trim() || "正文", unit: block.unit, nth });
      }
    }
    return chapters;
  }
}

// Every heading starts with "#" or stands above a line of "=" or "-" (inside a quote or a list item
// too); a piece with neither holds none.
const MAY_HOLD_HEADING = /#|^[ \t>]*(?:=+|-+)[ \t]*$/m;
const CHAPTER_TAGS = new Set(["h1", "h2", "h3"]);

function text_of(node: HtmlNodes): string {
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
function split_section(section: Element, runs: number): Element[] {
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

function count_elements(node: HtmlNodes): number {
  if (node.type !== "element") return 0;
  let count = 1;
  for (const child of node.children) count += count_elements(child);
  return count;
}

/** The reader's side: answers one request at a time from the documents it holds. */
export function markdown_reader_host(): (request: ReaderRequest) => ReaderReply {
  const documents = new Map<number, Document>();
  const held = (doc: number) => {
    const document = documents.get(doc);
    if (!document) throw new Error(`no text ${doc}`);
    return document;
  };
  return (request) => {
    const { doc } = request;
    switch (request.kind) {
      case "open": {
        const document = new Document(request.text, request.cut);
        documents.set(doc, document);
        return { kind: "open", doc, cut: document.cut, names: reference_names(request.text) };
      }
      case "close":
        documents.delete(doc);
        return { kind: "closed", doc };
    }
    take_named_references(request.decoded);
    const { piece } = request;
    switch (request.kind) {
      case "index":
        return { kind: "index", doc, piece, footnotes: held(doc).index(piece) };
      case "references":
        held(doc).read_references(piece);
        return { kind: "references", doc, piece };
      case "read":
        return { kind: "read", doc, piece, blocks: held(doc).read(piece) };
      case "chapters":
        return { kind: "chapters", doc, piece, chapters: held(doc).chapters(piece) };
    }
  };
}
