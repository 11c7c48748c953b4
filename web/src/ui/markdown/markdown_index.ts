// The index of a text read a piece at a time, built in the worker after the first view, a few pieces
// a step: the text's link definitions and notes (the first of each identifier, whatever its case),
// the notes' numbers in the order of their first reference and where each is referenced, each long
// list's shape (loose, a task list), the chapters as the reader draws them,
// and the list of notes, its notes drawn a few a step. With it, a piece is drawn as the whole text
// draws it (`pieces_reading.ts`). A step takes pieces and notes until its time is up, at least one,
// whose work grows with its size: a block too large to read in one step is not read at all
// (`too_large_to_read`), but a piece of many blocks or a list, table or code block inside a container
// is not cut.
// Every change a step makes is recorded (`index_journal.ts`), so that an index can go on from
// another's. A piece or note passed over leaves the index whole: a piece passed over while drawn is
// drawn as the plain text it is and the notes it defines are taken as defined nowhere (as are those
// of a piece whose definitions were passed over), and a note passed over is listed as its text.
import type { Element, ElementContent } from "hast";
import type { FootnoteDefinition, Nodes } from "mdast";
import { first_where } from "../first_where";
import type { Chapter, DrawnBlock } from "./document_model";
import { chapters_of, split_section } from "./drawn_html";
import { definitions_of, NoteNumbers, type DrawContext, type LinkDefinition } from "./draw_context";
import { definition_lines } from "./definition_lines";
import { notes_section } from "./draw_notes";
import { node_drawer } from "./draw_nodes";
import { block_at, draw_span, list_shape, read_span, type ListShape, type Span, type WholeBlocks } from "./draw_span";
import { safe_addresses } from "./gfm_reader";
import { empty_journal, type IndexJournal, type IndexPace, type IndexPhase } from "./index_journal";
import { element, text as text_node } from "./html_parts";

/** What the index reads the text through: its pieces' spans, and the units a piece draws into. */
export type IndexedText = {
  pieces: number;
  span(piece: number, defined?: string): Span;
  unit_at(at: number): number;
  /** The units the list of notes takes, the first being the text's last unit when it takes none of
   *  its own. */
  notes_units: number[];
};

const PUNCTUATION = /[!-/:-@[-`{-~]/g;

const escaped = (value: string) => value.replace(PUNCTUATION, "\\$&");

// Notes' numbers that tell `heard` of each reference, for the index's record.
class HeardNotes extends NoteNumbers {
  constructor(private readonly heard: (id: string) => void) {
    super();
  }

  override reference(id: string) {
    this.heard(id);
    return super.reference(id);
  }
}

// The notes' numbers, and the piece of each reference.
class IndexNotes extends HeardNotes {
  piece = 0;
  readonly pieces = new Map<string, number[]>();

  override reference(id: string) {
    const found = super.reference(id);
    const pieces = this.pieces.get(id);
    if (pieces) pieces.push(this.piece);
    else this.pieces.set(id, [this.piece]);
    return found;
  }
}

export class MarkdownIndex implements WholeBlocks {
  private at: IndexJournal["at"] = { phase: "definitions", next: 0 };
  /** What the running step adds: every change to the index goes through it. */
  private added = empty_journal();
  private readonly links = new Map<string, LinkDefinition>();
  /** Each note's identifier, and the piece of its first definition. */
  private readonly note_ids = new Map<string, number>();
  /** The pieces passed over while drawn. */
  private readonly passed = new Set<number>();
  private readonly notes = new Map<string, FootnoteDefinition>();
  private readonly numbers = new IndexNotes((id) => this.added.references.push([this.numbers.piece, id]));
  /** The notes' numbers in the list of notes, and each note drawn for it, in its order. */
  private readonly listing = new HeardNotes((id) => this.added.listed.push(id));
  private readonly drawn_notes: ElementContent[][] = [];
  private readonly shapes = new Map<number, ListShape>();
  private readonly found: Chapter[] = [];
  /** The list of notes, in its units. */
  section: DrawnBlock[] = [];

  constructor(private readonly text: IndexedText) {}

  get done(): boolean {
    return this.at.phase === "done";
  }

  /** The chapters as the reader draws them, once done. */
  get chapters(): Chapter[] {
    return this.found;
  }

  /** Indexes until `more()` says to stop, a piece or a note at least, or only one at `pace` "one",
   *  or passes over one unread at "skip"; what the step added. */
  step(more: () => boolean, pace: IndexPace = "steps"): IndexJournal {
    this.added = empty_journal();
    let passing_over = pace === "skip";
    while (!this.done) {
      const { phase, next } = this.at;
      if (passing_over) {
        passing_over = false;
        this.pass_over(phase, next);
      } else if (phase === "definitions") this.define(next);
      else if (phase === "pieces") this.index(next);
      else this.draw_note(next);
      this.at.next += 1;
      this.move_on();
      if (pace !== "steps" || !more()) break;
    }
    this.added.at = { ...this.at };
    return this.added;
  }

  /** Goes on from where the steps of `journal` left the index, as if it had taken them itself. */
  restore(journal: IndexJournal): void {
    this.added = empty_journal();
    for (const [id, definition] of journal.links) this.add_link(id, definition);
    for (const [id, piece] of journal.note_ids) this.note_ids.set(id, piece);
    for (const piece of journal.passed) this.passed.add(piece);
    for (const [id, note] of journal.notes) this.add_note(id, note);
    for (const [piece, id] of journal.references) {
      this.numbers.piece = piece;
      this.numbers.reference(id);
    }
    for (const [at, shape] of journal.shapes) this.shapes.set(at, shape);
    for (const chapter of journal.chapters) this.found.push(chapter);
    for (const id of journal.listed) this.listing.reference(id);
    for (const drawn of journal.drawn_notes) this.drawn_notes.push(drawn);
    this.at = { ...journal.at };
    if (this.done) this.list_notes();
  }

  // The next phase, once this one has passed its last piece or note.
  private move_on(): void {
    const { phase, next } = this.at;
    if (phase === "definitions" && next >= this.text.pieces) this.at = { phase: "pieces", next: 0 };
    if (phase === "pieces" && next >= this.text.pieces) this.begin_listing();
    if (this.at.phase === "notes" && this.at.next >= this.listing.order.length) {
      this.at = { phase: "done", next: 0 };
      this.list_notes();
    }
  }

  /** The definition lines a piece's source uses from the whole text: read before it, they draw
   *  nothing, and its references are read as the whole text reads them. */
  defined(source: string): string {
    const link_line = (id: string) => {
      const link = this.links.get(id);
      if (!link) return undefined;
      const title = typeof link.title === "string" ? ` "${escaped(link.title)}"` : "";
      // The identifier is the label as written, its escapes kept: written again, it names the same.
      return `[${id.toLowerCase()}]: <${escaped(link.url)}>${title}`;
    };
    return definition_lines(source, { link_line, note_defined: this.note_defined });
  }

  /** What a piece's drawing knows of the whole text. */
  context(piece: number): DrawContext {
    const { pieces } = this.numbers;
    const before = (id: string) => {
      const at = pieces.get(id) ?? [];
      return first_where(0, at.length, (index) => at[index] >= piece);
    };
    // Numbered as listed, which passes over the notes defined nowhere.
    return {
      definition: (id) => this.links.get(id),
      notes: new NoteNumbers({ number: (id) => this.listing.number_of(id), before }),
      note_defined: this.note_defined,
    };
  }

  /** Whether the piece was passed over while drawn: it is drawn as the plain text it is. */
  was_passed(piece: number): boolean {
    return this.passed.has(piece);
  }

  // Whether the index takes note `id` as defined: its first definition read, in a piece not passed
  // over.
  private readonly note_defined = (id: string): boolean => {
    const piece = this.note_ids.get(id);
    return piece !== undefined && !this.passed.has(piece);
  };

  /** A list's shape, over all its runs, by where it begins. */
  readonly lists = (at: number): ListShape | undefined => (this.done ? this.shapes.get(at) : undefined);

  private add_link(id: string, { url, title }: LinkDefinition): void {
    if (this.links.has(id)) return;
    this.links.set(id, { url, title });
    this.added.links.push([id, { url, title }]);
  }

  private add_note(id: string, note: FootnoteDefinition): void {
    if (this.notes.has(id)) return;
    this.notes.set(id, note);
    this.added.notes.push([id, note]);
  }

  private set_shape(at: number, shape: ListShape): void {
    this.shapes.set(at, shape);
    this.added.shapes.push([at, shape]);
  }

  // The piece's definitions: a piece without "]:" has none.
  private define(piece: number): void {
    const span = this.text.span(piece);
    if (!span.text.slice(span.from, span.to).includes("]:")) return;
    const { links, notes } = definitions_of(read_span(span).tree);
    for (const [id, definition] of links) this.add_link(id, definition);
    for (const id of notes.keys()) {
      if (this.note_ids.has(id)) continue;
      this.note_ids.set(id, piece);
      this.added.note_ids.push([id, piece]);
    }
  }

  // The piece drawn with the definitions of the whole text: its references numbered on from the
  // pieces before, its notes kept for the list, the shape of its lists that run
  // over many pieces taken, its chapters found.
  private index(piece: number): void {
    const plain = this.text.span(piece);
    const read = read_span(this.text.span(piece, this.defined(plain.text.slice(plain.from, plain.to))));
    this.numbers.piece = piece;
    const context: DrawContext = {
      definition: (id) => this.links.get(id),
      notes: this.numbers,
      note_defined: this.note_defined,
    };
    const { blocks } = draw_span(read, this.text.unit_at, { kind: "index", context });
    const chapters = chapters_of(blocks);
    this.found.push(...chapters);
    this.added.chapters.push(...chapters);
    for (const [id, note] of definitions_of(read.tree).notes) {
      if (this.note_ids.get(id) === piece && this.note_defined(id)) this.add_note(id, note);
    }
    const tops = read.tree.children;
    for (const top of tops) {
      const at = block_at(read, top);
      const continues = read.span.continues !== undefined && top === tops[0];
      if (top.type === "list" && (continues || (read.span.continued && top === tops.at(-1)))) {
        const shape = list_shape(top, continues ? read.span.continues : undefined);
        const before = this.shapes.get(at);
        this.set_shape(at, before ? { loose: before.loose || shape.loose, tasks: before.tasks || shape.tasks } : shape);
      }
    }
  }

  // The notes numbered in the order of their first reference over the whole text, each referenced as
  // often as the text references it: a note's own references number on after those of the text.
  private begin_listing(): void {
    for (const id of this.numbers.order) {
      if (!this.note_defined(id)) continue;
      for (let count = this.numbers.count(id); count > 0; count -= 1) this.listing.reference(id);
    }
    this.at = { phase: "notes", next: 0 };
  }

  // The list's nth note drawn; the notes it references are listed after those before. A note whose
  // definition a piece's drawing did not find (read there otherwise than alone) is listed empty.
  private draw_note(nth: number): void {
    const context = {
      definition: (id: string) => this.links.get(id),
      notes: this.listing,
      note_defined: this.note_defined,
    };
    const note = this.notes.get(this.listing.order[nth]);
    const drawn = note ? node_drawer(context).all(note) : [];
    drawn.forEach(safe_addresses);
    this.add_drawn_note(drawn);
  }

  private add_drawn_note(drawn: ElementContent[]): void {
    this.drawn_notes.push(drawn);
    this.added.drawn_notes.push(drawn);
  }

  // What passing over a piece or note leaves: no definitions taken from the piece; the piece drawn as
  // its plain text, the notes it defines defined nowhere; the note listed as its text.
  private pass_over(phase: IndexPhase, next: number): void {
    if (phase === "pieces") {
      this.passed.add(next);
      this.added.passed.push(next);
    }
    if (phase === "notes") this.add_drawn_note(plain_note(this.notes.get(this.listing.order[next])));
  }

  // The list of notes, each with its references' links back, once all are drawn.
  private list_notes(): void {
    const section = notes_section(this.listing, (_, nth) => this.drawn_notes[nth]);
    if (!section) return;
    const units = this.text.notes_units;
    this.section = split_section(section, units.length).map((html: Element, run) => ({ unit: units[run], html }));
  }
}

// A note's text, as one paragraph: what is drawn of a note whose drawing was passed over.
function plain_note(note: FootnoteDefinition | undefined): ElementContent[] {
  const values: string[] = [];
  const walk = (node: Nodes) => {
    if ("value" in node) values.push(node.value);
    if ("children" in node) node.children.forEach(walk);
  };
  if (note) walk(note);
  return values.length > 0 ? [element("p", [text_node(values.join(""))])] : [];
}
