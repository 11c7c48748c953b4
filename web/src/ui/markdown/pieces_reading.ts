// A text read a piece at a time, when it is not read whole (`whole_reading.ts`): too long for one
// reading, or one whose reading missed its deadline. The text is cut into pieces ahead of reading,
// on opening it (`text_opening.ts`, made once for a text whichever reader reads it;
// `piece_cutter.ts`), after a heading line as before one, a long table between its rows, long
// fenced code between its lines, a long list between its items, a long run of link definitions
// between them and a long note's body between its paragraphs (the index adds each run of the body
// to its note, listed whole), each piece into units of about `UNIT_CHARS` (`unit_ends`), and each piece
// is read within a deadline of its own: nothing is read ahead of the piece the view wants. Its
// chapters come at once from a quick look at the text (`text_scan.ts`). Once the index of the whole text is built (`markdown_index.ts`),
// a piece is drawn as the whole text draws it: its references and notes as the whole text's, the
// notes listed once after the text. Until then a piece is drawn through a quick outline of the
// whole text, taken on opening it (`text_outline.ts`, `outline_drawing.ts`): the definitions it
// found, and its notes numbered as the whole text numbers them. Many notes are listed in units of
// their own after the text, each unit a piece of its own: the view asks for the run of notes it
// shows, drawn from the outline before the index is built. A piece the index passed over is drawn
// through the outline after it is built too, and what the outline found in it stands in for its
// reading in the index.
import { first_where } from "../first_where";
import type { Chapter, Cut, DrawnBlock } from "./document_model";
import { range_of } from "./units";
import { draw_span, read_span, type Span } from "./draw_span";
import { add_to_journal, empty_journal, type IndexJournal, type IndexPace } from "./index_journal";
import { MarkdownIndex, type IndexedText, type OutlinedPiece } from "./markdown_index";
import type { Continuation } from "./piece_cutter";
import { scanned_chapters } from "./text_scan";
import type { Place, TextOutline } from "./text_outline";
import { notes_units, open_text, type TextOpening } from "./text_opening";
import { draw_outlined, outlined_notes } from "./outline_drawing";

export class PiecesReading {
  readonly cut: Cut;
  /** The chapters of the quick look, until the index gives them as drawn. */
  private readonly scanned: Chapter[];
  private readonly continued: Map<number, Continuation>;
  private index: MarkdownIndex;
  /** What the index's finished steps found: a step that fails is undone by building the index again
   *  from it. */
  private readonly journal = empty_journal();
  private readonly indexed: IndexedText;
  private readonly outline: TextOutline;
  /** The outline's link and note definitions, in the text's order. */
  private readonly link_places: Array<[string, Place]>;
  private readonly note_places: Array<[string, Place]>;

  /** `journal`: what the index of the text found on another reader, to go on from; `opening`: what
   *  opening the text made of it, made here unless another reader made it. */
  constructor(
    readonly text: string,
    least?: number,
    journal?: IndexJournal,
    readonly opening: TextOpening = open_text(text, least),
  ) {
    const { cut, continued, scan, outline } = opening;
    const note_units = notes_units(scan);
    const last = cut.units.length - 2 - note_units;
    this.cut = cut;
    this.continued = continued;
    this.scanned = scanned_chapters(scan, cut.units);
    this.outline = outline;
    this.link_places = [...outline.links];
    this.note_places = [...outline.notes];
    this.indexed = {
      pieces: cut.pieces.length - 1 - note_units,
      span: (piece, defined) => this.span(piece, defined),
      unit_at: this.unit_at,
      notes_units: note_units ? Array.from({ length: note_units }, (_, run) => last + 1 + run) : [last],
      outlined: (piece) => this.outlined(piece),
      outlined_note: (id) => {
        const place = this.outline.notes.get(id);
        return place && text.slice(place[0], place[1]);
      },
    };
    if (journal) add_to_journal(this.journal, journal);
    this.index = this.restored();
  }

  // The index as the journal leaves it.
  private restored(): MarkdownIndex {
    const index = new MarkdownIndex(this.indexed);
    index.restore(this.journal);
    return index;
  }

  private readonly unit_at = (at: number) => range_of(this.cut.units, at);

  private span(piece: number, defined?: string): Span {
    const from = this.cut.pieces[piece];
    const to = this.cut.pieces[piece + 1];
    return {
      text: this.text,
      from,
      to,
      defined,
      continues: this.continued.get(from),
      continued: this.continued.has(to),
    };
  }

  // What the outline and the quick look found in the piece.
  private outlined(piece: number): OutlinedPiece {
    const { from, to } = this.span(piece);
    const units = [this.unit_at(from), to > from ? this.unit_at(to - 1) + 1 : this.unit_at(from)];
    return {
      links: between(this.link_places, ([, [start]]) => start, from, to).map(([id, [start, end]]) => [
        id,
        this.text.slice(start, end),
      ]),
      notes: between(this.note_places, ([, [start]]) => start, from, to).map(([id]) => id),
      references: between(this.outline.referenced, ([at]) => at, from, to).map(([, id]) => id),
      chapters: between(this.scanned, (chapter) => chapter.unit, units[0], units[1]),
    };
  }

  /** The chapters: as drawn once the index is built, else as the quick look found them. */
  get chapters(): Chapter[] {
    return this.index.done ? this.index.chapters : this.scanned;
  }

  /** Builds the index until `more()` says to stop, at `pace`; what the step added since it last told
   *  `finished` what it finished. A step that throws leaves the index as it last told it. */
  index_step(more: () => boolean, pace: IndexPace, finished: (added: IndexJournal) => void = () => {}): IndexJournal {
    try {
      const added = this.index.step(more, pace, (done) => {
        add_to_journal(this.journal, done);
        finished(done);
      });
      add_to_journal(this.journal, added);
      return added;
    } catch (error) {
      this.index = this.restored();
      throw error;
    }
  }

  /** The piece's drawing: its blocks in their units; a block too large to draw at once, or beyond the
   *  Markdown limits, as plain text. */
  read(piece: number): DrawnBlock[] {
    const { pieces, notes_units } = this.indexed;
    if (piece >= pieces) return this.notes(piece - pieces);
    // The list of notes in no unit of its own comes with the last piece.
    const last = piece + 1 === pieces && notes_units.length === 1;
    const blocks = this.read_text(piece);
    return last ? [...blocks, ...this.notes(0)] : blocks;
  }

  // The piece's blocks, without the list of notes.
  private read_text(piece: number): DrawnBlock[] {
    if (this.index.done && !this.index.was_passed(piece)) {
      const plain = this.span(piece);
      const read = read_span(this.span(piece, this.index.defined(this.text.slice(plain.from, plain.to))));
      const context = this.index.context(piece);
      return draw_span(read, this.unit_at, { kind: "index", context }, this.index).blocks;
    }
    return draw_outlined(this.text, this.outline, (defined) => this.span(piece, defined), this.unit_at);
  }

  // Run `run` of the list of notes, in its unit.
  private notes(run: number): DrawnBlock[] {
    const unit = this.indexed.notes_units[run];
    if (this.index.done) return this.index.section.filter((block) => "unit" in block && block.unit === unit);
    return outlined_notes(this.text, this.outline, this.indexed.notes_units, run);
  }
}

// The items of `items`, in the order of `at`, whose place is in `[from, to)`.
function between<T>(items: readonly T[], at: (item: T) => number, from: number, to: number): T[] {
  const first = (bound: number) => first_where(0, items.length, (index) => at(items[index]) >= bound);
  return items.slice(first(from), first(to));
}
