// A long text is read a piece at a time so that the page answers while it fills. A piece ends only
// where the text's blocks end and the Markdown that follows cannot depend on what came before: before
// blank lines that a line at the margin starting no list item follows, outside fenced code and the
// HTML blocks that run past blank lines. Such a line ends every block quote and list item, and with
// them the code and HTML opened inside one, so only code and HTML opened outside them are followed.
// Where a line may be read two ways (a list item's lazy continuation or the item's end; a list item or
// a paragraph's next line), both readings are followed, and a piece ends only where neither is inside
// code or HTML. A heading line at the margin ends every block before it, and begins none after it,
// so a piece may also begin there or after it without a blank line, unless an HTML block may be
// open (only a blank line ends one). A long table at the margin is also cut between its rows, long
// fenced code at the margin between its lines, a long list at the margin between its items (a lazy
// line that begins nothing goes on with its item), a long run of link definitions of a line each
// between them, a note defined at the margin between the paragraphs of its body, and a quote at the
// margin between its paragraphs: the piece after is read with the table's head rows, the code's
// fence or the note's label before it, or begins with the list's next item or the quote's next
// paragraph, as the block's continuation, or with the next definition. A note's definition at the
// margin, which ends the block before it, and indented code after a blank line begin a piece too.
// Read one by one, each with the definitions of the whole text it uses (`markdown_index.ts`), the
// pieces give the same blocks as the whole text.
// The identifier a label names, as the reader matches labels.
import { normalizeIdentifier as identifier } from "micromark-util-normalize-identifier";
import { character_cut } from "../plain_text/character_boundary";
import { PIECE_CHARS, PLAIN_LINE_CHARS } from "../limits";
import { lines_of } from "../plain_text/line_ends";
import {
  AT_MARGIN,
  ATX_HEADING,
  BLANK,
  LINK_DEFINITION_LINE,
  closes,
  ends_containers_after_blank,
  FENCE_OPEN,
  indentation,
  is_table_head,
  item_line,
  item_start,
  type ItemLine,
  MAY_OPEN_HTML,
  NOTE_START,
  only_lazy,
  opened_by,
  table_cells,
  table_row_goes_on,
  TAB_SIZE,
  TABLE_DELIMITER,
  TABLE_ROW,
  type Open,
} from "./markdown_syntax";

/** One reading of the text so far: the code or HTML open outside any container, the content column
 *  of the list item open at the margin and its list's kind of marker, whether the last line may be a
 *  paragraph's, whether that item holds nothing yet, and what the item's last line holds. */
type Reading = {
  open: Open;
  item: number | null;
  marker: string | null;
  text: boolean;
  bare: boolean;
  inner: ItemLine;
};

const FIRST: Reading = { open: null, item: null, marker: null, text: false, bare: false, inner: "other" };

const same = (one: Reading, other: Reading) =>
  one.open === other.open &&
  one.item === other.item &&
  one.marker === other.marker &&
  one.text === other.text &&
  one.bare === other.bare &&
  one.inner === other.inner;

// The readings after `line`, from those before it. What the line starts is looked at only where a
// reading needs it: not inside code, not on a blank line.
function read_line(readings: readonly Reading[], line: string, blank: boolean): Reading[] {
  let seen: { indent: number; start: ReturnType<typeof item_start>; opener: Open } | undefined;
  const look = () => (seen ??= { indent: indentation(line), start: item_start(line), opener: opened_by(line) });
  const next: Reading[] = [];
  const add = (reading: Reading) => {
    if (!next.some((other) => same(other, reading))) next.push(reading);
  };
  for (const reading of readings) {
    if (reading.open !== null) {
      add({ ...FIRST, open: closes(reading.open, line) ? null : reading.open });
      continue;
    }
    // What an item holds that may hide what later lines are hides them until the item ends.
    const inner = (line_holds: () => ItemLine): ItemLine => (reading.inner === "opaque" ? "opaque" : line_holds());
    if (blank) {
      add(reading.bare ? FIRST : { ...reading, text: false, inner: inner(() => "other") });
      continue;
    }
    const { indent, start, opener } = look();
    if (reading.item !== null && indent >= reading.item) {
      add({ ...reading, text: true, bare: false, inner: inner(() => item_line(line, reading.item!)) });
    } else if (start) {
      const holds = item_line(line, 0);
      add({ open: null, item: start.column, marker: start.marker, text: !start.bare, bare: start.bare, inner: holds });
      // At the margin, after what may be a paragraph's line, the item may be that paragraph's text.
      if (reading.item === null && reading.text && start.weak) add({ ...FIRST, text: true });
    } else if (reading.item !== null && reading.inner === "prose" && only_lazy(line)) {
      // A line that begins nothing goes on with the item's paragraph (a lazy line).
      add(reading);
    } else {
      add({ ...FIRST, open: opener, text: opener === null });
      // Code and HTML interrupt a paragraph; any other line may continue the item's paragraph.
      if (reading.item !== null && reading.text && opener === null) add(reading);
    }
  }
  return next;
}

type Line = {
  line: string;
  start: number;
  end: number;
  blank: boolean;
  /** The readings of the text before the line, and with it. */
  readings: readonly Reading[];
  after: readonly Reading[];
};

function* read_lines(text: string): Generator<Line> {
  let readings: readonly Reading[] = [FIRST];
  for (const { start, end } of lines_of(text)) {
    const line = text.slice(start, end);
    const blank = BLANK.test(line);
    const after = read_line(readings, line, blank);
    yield { line, start, end, blank, readings, after };
    readings = after;
  }
}

/** A piece that begins inside a long table, fenced code block, list, note or quote: read after `head`
 *  (the table's head and delimiter rows, the code's opening fence, the note's label; nothing before a
 *  list's item or a quote's paragraph), as the block's continuation. `at` is where the block begins
 *  in the text. A list's run numbers on from `start`, and `after_blank` says whether a blank line
 *  parts it from the item before, which makes the whole list loose. A note's body goes on in the
 *  piece: `note` is its identifier. */
export type Continuation = {
  head: string;
  at: number;
  list?: { start: number; after_blank: boolean };
  note?: string;
};

/** Where the text is cut into pieces: the start of every piece, then the text's end; and the pieces
 *  that continue a block. */
export type PieceBounds = { bounds: number[]; continued: Map<number, Continuation> };

/** Where the text is cut: at least `least` characters a piece (the last may be shorter); a line of
 *  `PLAIN_LINE_CHARS` or more, drawn as plain text, is also cut inside, between characters
 *  (`character_cut`), into runs of at least that many characters. With `inside_blocks`, a table at
 *  the margin is also cut between its rows, fenced code at the margin between its lines, a list at
 *  the margin between its items and a note at the margin between its body's paragraphs, each such
 *  piece continuing the block, and a run of link definitions between them. */
export function markdown_piece_cut(text: string, least = PIECE_CHARS, inside_blocks = false): PieceBounds {
  const continued = new Map<number, Continuation>();
  if (text.length <= least) return { bounds: [0, text.length], continued };
  const bounds = [0];
  // Where the blank lines before this line begin. A piece ends before them: code left open in a list
  // item takes in the blank lines at its end only where the text ends.
  let blanks_from: number | null = null;
  // Whether a line since the last blank one may have opened an HTML block, which only a blank line ends.
  let html_since_blank = false;
  // The table or fenced code open at the margin, and the line before this one.
  let block: Continuation | null = null;
  let before: Before = { line: "", start: -1, after_blank: false };
  let list: ListState = null;
  // Whether the line before is a heading at the margin, which ends every block: a block begins after it.
  let after_heading = false;
  // Whether the lines since a block could last begin are all link definitions of one line each: a
  // definition at the margin after them begins a piece that reads as it does after them.
  let definitions = false;
  let note: NoteBody | null = null;
  let quote: QuoteState = null;
  // Whether the last line that is not blank is indented code at the margin.
  let indented_code = false;
  const cut = (at: number) => {
    if (at > bounds[bounds.length - 1]) bounds.push(at);
  };
  for (const { line, start, end, blank, readings, after } of read_lines(text)) {
    const outside = readings.every((reading) => reading.open === null);
    const piece_start = bounds[bounds.length - 1];
    // A note's definition at the margin ends the block before it, with no blank line between.
    const note_begins = outside && !html_since_blank && NOTE_START.test(line);
    // Indented code at the margin: after a blank line, a heading or the text's start, or more of it.
    const code: boolean =
      !blank &&
      note === null &&
      indentation(line) >= TAB_SIZE &&
      (indented_code || blanks_from !== null || after_heading || before.start < 0) &&
      after.every((reading) => reading.open === null && reading.item === null);
    if (outside && blanks_from !== null && blanks_from - piece_start >= least && ends_containers_after_blank(line)) {
      cut(blanks_from);
    } else if (
      outside &&
      blanks_from === null &&
      !html_since_blank &&
      start - piece_start >= least &&
      ATX_HEADING.test(line)
    ) {
      cut(start);
    } else if (after_heading && start - piece_start >= least) {
      cut(start);
    } else if (inside_blocks && definitions && start - piece_start >= least && LINK_DEFINITION_LINE.test(line)) {
      cut(start);
    } else if (inside_blocks && start - piece_start >= least && quote_goes_on(quote, line)) {
      cut(start);
      continued.set(start, { head: "", at: quote.at });
    } else if (inside_blocks && start - piece_start >= least && (note_begins || (code && !indented_code))) {
      // A note's definition, or code after the paragraph before it, begins a run of blocks of its own.
      cut(start);
    } else if (block && inside_blocks && start - piece_start >= least && continues(block, line, readings)) {
      cut(start);
      continued.set(start, block);
    } else if (inside_blocks && start - piece_start >= least && goes_on(list, line, readings)) {
      cut(start);
      const { at, first, items } = goes_on(list, line, readings)!;
      continued.set(start, { head: "", at, list: { start: first + items, after_blank: blanks_from !== null } });
    } else if (inside_blocks && blanks_from !== null && start - piece_start >= least && note_goes_on(note, line)) {
      cut(start);
      continued.set(start, { head: note.head, at: note.at, note: note.id });
    }
    list = follow_list(list, line, start, blank, readings, after);
    note = follow_note(note, line, start, blank, blanks_from !== null || before.start < 0, note_begins, readings);
    indented_code = blank ? indented_code : code;
    quote = follow_quote(quote, line, start, blank, !html_since_blank && alone(readings) && alone(after));
    block = block && continues(block, line, readings) ? block : opens_block(before, line, start, readings, after);
    // A long line is cut inside, but not in code, which is drawn as code whatever its lines' length.
    const in_code = !outside || opened_by(line) !== null;
    for (let at = start + PLAIN_LINE_CHARS; !in_code && end - at > PLAIN_LINE_CHARS; at += PLAIN_LINE_CHARS) {
      at = character_cut(text, at, "end", end, bounds[bounds.length - 1]);
      cut(at);
    }
    const fresh = before.start < 0 || BLANK.test(before.line) || after_heading;
    definitions = outside && !html_since_blank && LINK_DEFINITION_LINE.test(line) && (fresh || definitions);
    after_heading = outside && !html_since_blank && ATX_HEADING.test(line);
    blanks_from = blank ? (blanks_from ?? start) : null;
    html_since_blank = !blank && (html_since_blank || MAY_OPEN_HTML.test(line));
    before = { line, start, after_blank: fresh };
  }
  if (text.length > bounds[bounds.length - 1] || bounds.length === 1) bounds.push(text.length);
  return { bounds, continued };
}

/** Where `markdown_piece_cut` cuts the text at block boundaries: the start of every piece, then the
 *  text's end. */
export const markdown_piece_bounds = (text: string, least = PIECE_CHARS) => markdown_piece_cut(text, least).bounds;

/** The text's blocks, as far as the cutter knows them without reading: the start of every run of
 *  blocks no later line depends on, then the text's end. A line drawn as plain text is cut into
 *  runs of `PLAIN_LINE_CHARS` here too. */
export const markdown_block_bounds = (text: string) => markdown_piece_bounds(text, 1);

/** Every place a block of the text may be cut, for the size rule (`block_size.ts`): where a piece may
 *  begin (`markdown_piece_cut` inside blocks, every piece as short as it can be). */
export const block_places = (text: string): PieceBounds => markdown_piece_cut(text, 1, true);

// A note defined at the margin, its body read on over the lines indented as a note's: its label as
// written (the head of a piece that continues it), where it begins and its identifier; the code or
// HTML open in its body, read a tab's width in; "unsure" where that cannot be told (a line whose
// indentation mixes tabs and spaces, a line less indented with no blank line before it).
type NoteOpen = { head: string; at: number; id: string; open: Open };
type NoteBody = NoteOpen | "unsure";

// A note's label on the line that defines it.
const NOTE_LABEL = /^ {0,3}(\[\^([^\]\s]+)\]:)/;

// A line of a note's body without the tab's width that puts it in the note, or null where it is not
// in it by exactly that (mixed with tabs).
function in_note(line: string): string | null {
  if (line.startsWith("    ")) return line.slice(TAB_SIZE);
  if (line.startsWith("\t")) return line.slice(1);
  return null;
}

// Whether `line`, after a blank line in `note`'s body with nothing open, begins a paragraph of the
// body that ends whatever the body held before (a list, a quote, code): in the note by exactly a
// tab's width, with no list item, code or HTML beginning.
function note_goes_on(note: NoteBody | null, line: string): note is NoteOpen {
  if (note === null || note === "unsure" || note.open !== null) return false;
  const body = in_note(line);
  return (
    body !== null &&
    AT_MARGIN.test(body) &&
    item_start(body) === null &&
    !MAY_OPEN_HTML.test(body) &&
    opened_by(body) === null
  );
}

// The note after `line`: one begins at its definition at the margin where the reader surely takes it
// for one (`begins`, or after a blank line, read one way only); its body goes on over the lines in it
// by a tab's width. A line less indented after a blank line ends it; one with no blank line before it
// (a lazy line, or a block that ends the note) leaves it unsure, where no piece begins, and so does a
// definition that may not be one.
function follow_note(
  note: NoteBody | null,
  line: string,
  start: number,
  blank: boolean,
  after_blank: boolean,
  begins: boolean,
  readings: readonly Reading[],
): NoteBody | null {
  if (blank) return note;
  const label = NOTE_LABEL.exec(line);
  if (label) {
    if (!begins && !(after_blank && alone(readings))) return "unsure";
    const open = opened_by(line.slice(label[0].length).replace(/^[ \t]*/, ""));
    return { head: label[1] + "\n\n", at: start, id: identifier(label[2]), open };
  }
  if (note === null) return null;
  const body = in_note(line);
  if (body === null) return after_blank && indentation(line) < TAB_SIZE ? null : "unsure";
  if (note === "unsure") return note;
  if (note.open !== null) return closes(note.open, body) ? { ...note, open: null } : note;
  return { ...note, open: opened_by(body) };
}

// A block quote at the margin read one way only: where it begins, the readings of its content (its
// lines past their marks) and whether the content's last line is blank, which ends any HTML but
// what the readings follow. "unsure" after a line that may be a lazy one, until a blank line ends the
// quote.
type OpenQuote = { at: number; readings: readonly Reading[]; blank: boolean };
type QuoteState = OpenQuote | "unsure" | null;

// A line of a quote: its marks, then its content, whose blanks hold no tab (which the marks may take
// in part).
const QUOTE_LINE = /^ {0,3}> ?(?! *\t)/;

// Whether the readings are one, at the margin with nothing open.
const alone = (readings: readonly Reading[]) =>
  readings.length === 1 && readings[0].open === null && readings[0].item === null;

// Whether a piece may begin at `line` in `quote`, going on with the quote: after a blank line of the
// quote, at the margin of its content beginning no list item, with nothing open in the content.
function quote_goes_on(quote: QuoteState, line: string): quote is OpenQuote {
  if (quote === null || quote === "unsure" || !quote.blank) return false;
  const mark = QUOTE_LINE.exec(line);
  const content = mark && line.slice(mark[0].length);
  return (
    content !== null && ends_containers_after_blank(content) && quote.readings.every((reading) => reading.open === null)
  );
}

// The quote after `line`: one begins at a line of quote marks where the readings of the text are one
// at the margin (`margin`), and goes on over the lines of its marks; a blank line ends it.
function follow_quote(quote: QuoteState, line: string, start: number, blank: boolean, margin: boolean): QuoteState {
  if (blank) return null;
  const mark = QUOTE_LINE.exec(line);
  // A line of marks whose content may not be read as it stands, or a line that may be a lazy one.
  if (!mark) return quote !== null || /^ {0,3}>/.test(line) ? "unsure" : null;
  if (quote === "unsure" || (quote === null && !margin)) return "unsure";
  const { at, readings } = quote ?? { at: start, readings: [FIRST] };
  const content = line.slice(mark[0].length);
  const blank_content = BLANK.test(content);
  return { at, readings: read_line(readings, content, blank_content), blank: blank_content };
}

// The line before: where it starts, and whether a blank line, a heading line at the margin or the
// text's start is before it (a block begins at it).
type Before = { line: string; start: number; after_blank: boolean };

// A table at the margin (its head row where a block begins, then its delimiter row) or fenced code at
// the margin, opened by `line`, read one way only.
function opens_block(
  before: Before,
  line: string,
  start: number,
  readings: readonly Reading[],
  after: readonly Reading[],
): Continuation | null {
  if (!alone(readings)) return null;
  const fence = FENCE_OPEN.exec(line);
  if (fence && AT_MARGIN.test(line) && after.length === 1 && after[0].open === fence[1]) {
    return { head: line + "\n", at: start };
  }
  const head_row = before.start >= 0 && before.after_blank && is_table_head(before.line);
  if (
    head_row &&
    TABLE_DELIMITER.test(line) &&
    TABLE_ROW.test(before.line + line) &&
    table_cells(before.line) === table_cells(line)
  ) {
    return { head: before.line + "\n" + line + "\n", at: before.start };
  }
  return null;
}

// A list at the margin read one way only: where it begins, its kind of marker, its first item's
// number and how many items it has had. "unsure" where a line may be read two ways, or an empty item
// is followed by a blank line (after which the list may go on or not): no list is followed until a
// line at the margin ends every list.
type OpenList = { at: number; marker: string; first: number; items: number };
type ListState = OpenList | "unsure" | null;

// The list whose next item `line` begins, where a piece may begin with it: not an empty one.
function goes_on(list: ListState, line: string, readings: readonly Reading[]): OpenList | null {
  if (list === null || list === "unsure" || readings.length !== 1 || readings[0].item === null) return null;
  const start = item_start(line);
  const next = start !== null && !start.bare && start.marker === list.marker && start.indent < readings[0].item;
  return next ? list : null;
}

// The list at the margin after `line`.
function follow_list(
  list: ListState,
  line: string,
  start: number,
  blank: boolean,
  readings: readonly Reading[],
  after: readonly Reading[],
): ListState {
  if (readings.length !== 1 || after.length !== 1) return "unsure";
  const [reading] = readings;
  if (blank) return reading.bare ? list && "unsure" : list;
  if (after[0].item === null) return null;
  const item = item_start(line);
  if (item === null || (reading.item !== null && item.indent >= reading.item)) return list;
  if (list === "unsure") return list;
  if (list !== null && item.marker === list.marker) return { ...list, items: list.items + 1 };
  return { at: start, marker: item.marker, first: item.number, items: 1 };
}

// Whether `line` goes on with `block`: a table's row, or a line of code the fence does not close.
function continues(block: Continuation, line: string, readings: readonly Reading[]): boolean {
  if (FENCE_OPEN.test(block.head)) {
    const fence = FENCE_OPEN.exec(block.head)![1];
    return readings.length === 1 && readings[0].open === fence && !closes(fence, line);
  }
  return table_row_goes_on(line);
}
