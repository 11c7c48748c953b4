// The index of a text read a piece at a time, built in the worker after the first view, a few pieces
// a step: the text's link definitions and notes (the first of each identifier, whatever its case),
// the notes' numbers in the order of their first reference and where each is referenced, each long
// list's shape (loose, a task list), the chapters as the reader draws them,
// and the list of notes, its notes drawn a few a step. A long note's body cut into pieces is read a
// piece at a time too, each run of its paragraphs added to the note its first piece defines. With it, a piece is drawn as the whole text
// draws it (`pieces_reading.ts`). A step takes pieces and notes until its time is up, at least one,
// whose work grows with its size: a block too large to read in one step is not read at all
// (`too_large_to_read`), but a piece of many blocks or a list, table or code block inside a container
// is not cut.
// Every change a step makes is recorded (`index_journal.ts`), so that an index can go on from
// another's, and a step tells what it finished before each item that takes time, so that a step
// stopped on one names it. A piece or note passed over leaves the index whole, what the quick outline
// of the text found in it standing in for its reading: a piece whose definitions were passed over
// defines the links and notes the outline found there; a piece passed over while drawn is drawn as
// the outline draws it, its references to notes and its chapters as the outline found them, and the
// notes it defines are read from the outline's lines when listed (as their text where too large to
// read in one step), and a note whose body it continues is listed as its text; a note passed over
// is listed as its text.
import type { Element, ElementContent } from "hast";
import type { FootnoteDefinition, Nodes } from "mdast";
import { first_where } from "../first_where";
import { too_large_to_read } from "./block_size";
import type { Chapter, DrawnBlock } from "./document_model";
import { chapters_of, split_section } from "./drawn_html";
import { definitions_of, NoteNumbers, type DrawContext, type LinkDefinition } from "./draw_context";
import { definition_lines } from "./definition_lines";
import { notes_section } from "./draw_notes";
import { node_drawer } from "./draw_nodes";
import { block_at, draw_span, list_shape, read_span, type ListShape, type Span, type WholeBlocks } from "./draw_span";
import { read_blocks, safe_addresses } from "./gfm_reader";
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
  /** What the quick outline of the text found in a piece, standing in for a piece passed over. */
  outlined(piece: number): OutlinedPiece;
  /** The lines of note `id`'s first definition, as the outline found them. */
  outlined_note(id: string): string | undefined;
};

/** What the outline found in a piece: the link definitions it holds first (each identifier's line as
 *  written), the notes it defines first, its references to notes in order, and its chapters. */
export type OutlinedPiece = {
  links: Array<[string, string]>;
  notes: string[];
  references: string[];
  chapters: Chapter[];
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
  /** The link definitions of pieces whose definitions were passed over, as the outline found their
   *  lines; each read on first use. */
  private readonly outlined_links = new Map<string, string>();
  private readonly read_links = new Map<string, LinkDefinition | undefined>();
  /** Each note's identifier, and the piece of its first definition. */
  private readonly note_ids = new Map<string, number>();
  /** The pieces passed over while drawn. */
  private readonly passed = new Set<number>();
  private readonly notes = new Map<string, FootnoteDefinition>();
  /** Where each note's first definition begins, which a piece that continues it names. */
  private readonly note_starts = new Map<string, number>();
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
   *  or passes over one unread at "skip"; what the step added since it last told `finished`, which
   *  hears what it finished before each further item that takes time. */
  step(
    more: () => boolean,
    pace: IndexPace = "steps",
    finished: (added: IndexJournal) => void = () => {},
  ): IndexJournal {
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
      if (pace !== "steps" || this.done || !more()) break;
      if (this.at.phase !== "definitions" || this.has_definitions(this.at.next)) {
        this.added.at = { ...this.at };
        finished(this.added);
        this.added = empty_journal();
      }
    }
    this.added.at = { ...this.at };
    return this.added;
  }

  /** Goes on from where the steps of `journal` left the index, as if it had taken them itself. */
  restore(journal: IndexJournal): void {
    this.added = empty_journal();
    for (const [id, line] of journal.outlined_links) this.add_outlined_link(id, line);
    for (const [id, definition] of journal.links) this.add_link(id, definition);
    for (const [id, piece] of journal.note_ids) this.note_ids.set(id, piece);
    for (const piece of journal.passed) this.passed.add(piece);
    for (const [id, note, at] of journal.notes) this.add_note(id, note, at);
    for (const [id, children] of journal.note_parts) this.add_note_part(id, children);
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
      const outlined = this.outlined_links.get(id);
      if (outlined !== undefined) return outlined;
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
      definition: this.link,
      notes: new NoteNumbers({ number: (id) => this.listing.number_of(id), before }),
      note_defined: this.note_defined,
    };
  }

  /** Whether the piece was passed over while drawn: it is drawn as the outline draws it. */
  was_passed(piece: number): boolean {
    return this.passed.has(piece);
  }

  // Whether the index takes note `id` as defined: its first definition found, by the index or by the
  // outline where the index passed over its piece.
  private readonly note_defined = (id: string): boolean => this.note_ids.has(id);

  // Link `id`'s definition: read by the index, or read from the line the outline found.
  private readonly link = (id: string): LinkDefinition | undefined => {
    const read = this.links.get(id);
    if (read) return read;
    const line = this.outlined_links.get(id);
    if (line === undefined) return undefined;
    if (!this.read_links.has(id)) {
      const { links } = definitions_of({ type: "root", children: read_blocks(line) });
      this.read_links.set(id, links.get(id));
    }
    return this.read_links.get(id);
  };

  /** A list's shape, over all its runs, by where it begins. */
  readonly lists = (at: number): ListShape | undefined => (this.done ? this.shapes.get(at) : undefined);

  private add_link(id: string, { url, title }: LinkDefinition): void {
    if (this.links.has(id) || this.outlined_links.has(id)) return;
    this.links.set(id, { url, title });
    this.added.links.push([id, { url, title }]);
  }

  private add_outlined_link(id: string, line: string): void {
    if (this.links.has(id) || this.outlined_links.has(id)) return;
    this.outlined_links.set(id, line);
    this.added.outlined_links.push([id, line]);
  }

  private add_note_id(id: string, piece: number): void {
    if (this.note_ids.has(id)) return;
    this.note_ids.set(id, piece);
    this.added.note_ids.push([id, piece]);
  }

  private add_note(id: string, note: FootnoteDefinition, at: number): void {
    if (this.notes.has(id)) return;
    this.notes.set(id, note);
    this.note_starts.set(id, at);
    this.added.notes.push([id, note, at]);
  }

  // The paragraphs of a note's body read in a piece after its own, added to it as a new note: the one
  // recorded stays as it was.
  private add_note_part(id: string, children: FootnoteDefinition["children"]): void {
    const note = this.notes.get(id);
    if (!note) return;
    this.notes.set(id, { ...note, children: [...note.children, ...children] });
    this.added.note_parts.push([id, children]);
  }

  // The note whose first definition the piece's span continues, if any.
  private continued_note(span: Span): string | undefined {
    const { note, at } = span.continues ?? {};
    return note !== undefined && this.note_starts.get(note) === at ? note : undefined;
  }

  private set_shape(at: number, shape: ListShape): void {
    this.shapes.set(at, shape);
    this.added.shapes.push([at, shape]);
  }

  // Whether the piece may hold definitions: one without "]:" has none, and takes no time to index.
  private has_definitions(piece: number): boolean {
    const { text, from, to } = this.text.span(piece);
    return text.slice(from, to).includes("]:");
  }

  // The piece's definitions.
  private define(piece: number): void {
    if (!this.has_definitions(piece)) return;
    const { links, notes } = definitions_of(read_span(this.text.span(piece)).tree);
    for (const [id, definition] of links) this.add_link(id, definition);
    for (const id of notes.keys()) this.add_note_id(id, piece);
  }

  // The piece drawn with the definitions of the whole text: its references numbered on from the
  // pieces before, its notes kept for the list, the shape of its lists that run
  // over many pieces taken, its chapters found.
  private index(piece: number): void {
    const plain = this.text.span(piece);
    const read = read_span(this.text.span(piece, this.defined(plain.text.slice(plain.from, plain.to))));
    this.numbers.piece = piece;
    const context: DrawContext = { definition: this.link, notes: this.numbers, note_defined: this.note_defined };
    const { blocks } = draw_span(read, this.text.unit_at, { kind: "index", context });
    this.add_chapters(chapters_of(blocks));
    for (const [id, note] of definitions_of(read.tree).notes) {
      if (this.note_ids.get(id) === piece && this.note_defined(id)) this.add_note(id, note, read.offset(note));
    }
    const tops = read.tree.children;
    const note = this.continued_note(read.span);
    if (note !== undefined && tops[0]?.type === "footnoteDefinition") this.add_note_part(note, tops[0].children);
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

  private add_chapters(chapters: Chapter[]): void {
    this.found.push(...chapters);
    this.added.chapters.push(...chapters);
  }

  // The list's nth note drawn; the notes it references are listed after those before. A note whose
  // piece was passed over is read from the outline's lines; one whose definition neither found (read
  // there otherwise than alone) is listed empty.
  private draw_note(nth: number): void {
    const context = { definition: this.link, notes: this.listing, note_defined: this.note_defined };
    const id = this.listing.order[nth];
    if (this.listed_as_text(id)) {
      this.add_drawn_note(plain_note(undefined, this.text.outlined_note(id)));
      return;
    }
    const note = this.notes.get(id) ?? this.outlined_note(id);
    const drawn = note ? node_drawer(context).all(note) : [];
    drawn.forEach(safe_addresses);
    this.add_drawn_note(drawn);
  }

  // Whether note `id` is listed as its text: a piece that continues it was passed over (the note
  // read lacks its paragraphs there), or the piece that defines it was and the outline's lines of
  // it are too large to read in one step.
  private listed_as_text(id: string): boolean {
    for (const piece of this.passed) if (this.continued_note(this.text.span(piece)) === id) return true;
    return !this.notes.has(id) && too_large_to_read(this.text.outlined_note(id)?.length ?? 0);
  }

  private add_drawn_note(drawn: ElementContent[]): void {
    this.drawn_notes.push(drawn);
    this.added.drawn_notes.push(drawn);
  }

  // Note `id` read alone from the lines the outline found, after the definitions they use.
  private outlined_note(id: string): FootnoteDefinition | undefined {
    const source = this.text.outlined_note(id);
    if (source === undefined) return undefined;
    const read = read_span({ text: source, from: 0, to: source.length, defined: this.defined(source) });
    return definitions_of(read.tree).notes.get(id);
  }

  // What passing over a piece or note leaves: the piece's definitions as the outline found them; the
  // piece drawn as the outline draws it, its references to notes counted and its chapters found as the
  // outline found them; the note listed as its text.
  private pass_over(phase: IndexPhase, next: number): void {
    if (phase === "definitions") {
      const { links, notes } = this.text.outlined(next);
      for (const [id, line] of links) this.add_outlined_link(id, line);
      for (const id of notes) this.add_note_id(id, next);
    }
    if (phase === "pieces") {
      this.passed.add(next);
      this.added.passed.push(next);
      const { references, chapters } = this.text.outlined(next);
      this.numbers.piece = next;
      for (const id of references) if (this.note_defined(id)) this.numbers.reference(id);
      this.add_chapters(chapters);
    }
    if (phase === "notes") {
      const id = this.listing.order[next];
      this.add_drawn_note(plain_note(this.notes.get(id), this.text.outlined_note(id)));
    }
  }

  // The list of notes, each with its references' links back, once all are drawn.
  private list_notes(): void {
    const section = notes_section(this.listing, (_, nth) => this.drawn_notes[nth]);
    if (!section) return;
    const units = this.text.notes_units;
    this.section = split_section(section, units.length).map((html: Element, run) => ({ unit: units[run], html }));
  }
}

// A note's text, as one paragraph: what is drawn of a note whose drawing was passed over; the lines
// the outline found, as written, for one the index did not read.
function plain_note(note: FootnoteDefinition | undefined, outlined: string | undefined): ElementContent[] {
  const values: string[] = [];
  const walk = (node: Nodes) => {
    if ("value" in node) values.push(node.value);
    if ("children" in node) node.children.forEach(walk);
  };
  if (note) walk(note);
  else if (outlined !== undefined) values.push(outlined.trim());
  return values.length > 0 ? [element("p", [text_node(values.join(""))])] : [];
}
