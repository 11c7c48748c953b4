// The index of a text read a piece at a time, built in the worker after the first view, a few pieces
// a step: the text's link definitions and notes (the first of each identifier, whatever its case),
// the notes' numbers in the order of their first reference and where each is referenced, each long
// table's columns, each long list's shape (loose, a task list), the chapters as the reader draws them, and the list of notes. With it, a piece is
// drawn as the whole text draws it (`pieces_reading.ts`).
import type { Element } from "hast";
import type { FootnoteDefinition } from "mdast";
import { first_where } from "../first_where";
import { chapters_of, split_section, type Chapter, type DrawnBlock } from "./document_model";
import { definitions_of, NoteNumbers, type DrawContext, type LinkDefinition } from "./draw_context";
import { notes_section } from "./draw_notes";
import { node_drawer } from "./draw_nodes";
import { block_at, draw_span, list_shape, read_span, type ListShape, type Span, type WholeBlocks } from "./draw_span";
import { longest_cells } from "./draw_tables";
import { safe_addresses } from "./gfm_reader";

/** What the index reads the text through: its pieces' spans, and the units a piece draws into. */
export type IndexedText = {
  pieces: number;
  span(piece: number, defined?: string): Span;
  unit_at(at: number): number;
  /** The units the list of notes takes, the first being the text's last unit when it takes none of
   *  its own. */
  notes_units: number[];
};

// The label inside brackets: what may name a link definition, or a note after "^".
const LABEL = /\[(\^?)((?:[^[\]\\]|\\.){1,999})\]/g;
const PUNCTUATION = /[!-/:-@[-`{-~]/g;

// The identifier a label names, as the reader matches labels.
const identifier = (label: string) =>
  label
    .replace(/[\t\n\r ]+/g, " ")
    .replace(/^ | $/g, "")
    .toLowerCase()
    .toUpperCase();

const escaped = (value: string) => value.replace(PUNCTUATION, "\\$&");

// The notes' numbers, and the piece of each reference.
class IndexNotes extends NoteNumbers {
  piece = 0;
  readonly pieces = new Map<string, number[]>();
  readonly assigned = new Map<string, number>();

  override reference(id: string) {
    const found = super.reference(id);
    this.assigned.set(id, found.number);
    const pieces = this.pieces.get(id);
    if (pieces) pieces.push(this.piece);
    else this.pieces.set(id, [this.piece]);
    return found;
  }
}

export class MarkdownIndex implements WholeBlocks {
  private phase: "definitions" | "pieces" | "notes" | "done" = "definitions";
  private next = 0;
  private readonly links = new Map<string, LinkDefinition>();
  private readonly note_ids = new Set<string>();
  private readonly notes = new Map<string, FootnoteDefinition>();
  private readonly numbers = new IndexNotes();
  private readonly tables = new Map<number, number[]>();
  private readonly shapes = new Map<number, ListShape>();
  private readonly found: Chapter[] = [];
  /** The list of notes, in its units. */
  section: DrawnBlock[] = [];

  constructor(private readonly text: IndexedText) {}

  get done(): boolean {
    return this.phase === "done";
  }

  /** The chapters as the reader draws them, once done. */
  get chapters(): Chapter[] {
    return this.found;
  }

  /** Indexes pieces until `more()` says to stop, a piece at least; whether the index is done. */
  step(more: () => boolean): boolean {
    do {
      if (this.phase === "definitions") this.define(this.next);
      else if (this.phase === "pieces") this.index(this.next);
      else if (this.phase === "notes") this.list_notes();
      this.next += 1;
      if (this.next >= this.text.pieces && this.phase !== "done") {
        this.phase = this.phase === "definitions" ? "pieces" : this.phase === "pieces" ? "notes" : "done";
        this.next = 0;
      }
    } while (!this.done && more());
    return this.done;
  }

  /** The definition lines a piece's source uses from the whole text: read before it, they draw
   *  nothing, and its references are read as the whole text reads them. */
  defined(source: string): string {
    const links = new Set<string>();
    const notes = new Set<string>();
    for (const [, note, label] of source.matchAll(LABEL)) {
      const id = identifier(label);
      // A note's definition runs on over the lines after it: each stands after a blank line.
      if (note && this.note_ids.has(id)) notes.add(`[^${id.toLowerCase()}]: .\n\n`);
      const link = this.links.get(identifier(note + label));
      if (link) {
        const title = typeof link.title === "string" ? ` "${escaped(link.title)}"` : "";
        // The identifier is the label as written, its escapes kept: written again, it names the same.
        links.add(`[${identifier(note + label).toLowerCase()}]: <${escaped(link.url)}>${title}\n`);
      }
    }
    if (links.size === 0 && notes.size === 0) return "";
    return [...links].join("") + "\n" + [...notes].join("");
  }

  /** What a piece's drawing knows of the whole text. */
  context(piece: number): DrawContext {
    const { assigned, pieces } = this.numbers;
    const before = (id: string) => {
      const at = pieces.get(id) ?? [];
      return first_where(0, at.length, (index) => at[index] >= piece);
    };
    return {
      definition: (id) => this.links.get(id),
      notes: new NoteNumbers({ number: (id) => assigned.get(id), before }),
    };
  }

  /** A table's columns, sized for all its rows, by where it begins. */
  readonly columns = (at: number): readonly number[] | undefined => (this.done ? this.tables.get(at) : undefined);

  /** A list's shape, over all its runs, by where it begins. */
  readonly lists = (at: number): ListShape | undefined => (this.done ? this.shapes.get(at) : undefined);

  // The piece's definitions: a piece without "]:" has none.
  private define(piece: number): void {
    const span = this.text.span(piece);
    if (!span.text.slice(span.from, span.to).includes("]:")) return;
    const { links, notes } = definitions_of(read_span(span).tree);
    for (const [id, definition] of links) if (!this.links.has(id)) this.links.set(id, definition);
    for (const id of notes.keys()) this.note_ids.add(id);
  }

  // The piece drawn with the definitions of the whole text: its references numbered on from the
  // pieces before, its notes kept for the list, its tables measured, the shape of its lists that run
  // over many pieces taken, its chapters found.
  private index(piece: number): void {
    const plain = this.text.span(piece);
    const read = read_span(this.text.span(piece, this.defined(plain.text.slice(plain.from, plain.to))));
    this.numbers.piece = piece;
    const context: DrawContext = { definition: (id) => this.links.get(id), notes: this.numbers };
    const { blocks } = draw_span(read, this.text.unit_at, { kind: "index", context });
    this.found.push(...chapters_of(blocks));
    for (const [id, note] of definitions_of(read.tree).notes) if (!this.notes.has(id)) this.notes.set(id, note);
    const tops = read.tree.children;
    for (const top of tops) {
      const at = block_at(read, top);
      const continues = read.span.continues !== undefined && top === tops[0];
      if (top.type === "table") this.tables.set(at, longest_cells(top, continues ? 1 : 0, this.tables.get(at)));
      if (top.type === "list" && (continues || (read.span.continued && top === tops.at(-1)))) {
        const shape = list_shape(top, continues ? read.span.continues : undefined);
        const before = this.shapes.get(at);
        this.shapes.set(
          at,
          before ? { loose: before.loose || shape.loose, tasks: before.tasks || shape.tasks } : shape,
        );
      }
    }
  }

  // The notes in the order of their first reference over the whole text, each with its references'
  // links back: a note's own references number on after those of the text.
  private list_notes(): void {
    const notes = new NoteNumbers();
    for (const id of this.numbers.order) {
      for (let count = this.numbers.count(id); count > 0; count -= 1) notes.reference(id);
    }
    const draw = node_drawer({ definition: (id) => this.links.get(id), notes });
    const section = notes_section(notes, (id) => draw.all(this.notes.get(id)!));
    if (!section) return;
    safe_addresses(section);
    const units = this.text.notes_units;
    this.section = split_section(section, units.length).map((html: Element, run) => ({ unit: units[run], html }));
  }
}
