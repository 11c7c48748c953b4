// A long text is drawn a piece at a time so that the page answers while it fills. A piece ends only
// where the text's blocks end and the Markdown that follows cannot depend on what came before: before
// blank lines that a line at the margin starting no list item follows, outside fenced code and the
// HTML blocks that run past blank lines. Such a line ends every block quote and list item, and with
// them the code and HTML opened inside one, so only code and HTML opened outside them are followed.
// Where a line may be read two ways (a list item's lazy continuation or the item's end; a list item or
// a paragraph's next line), both readings are followed, and a piece ends only where neither is inside
// code or HTML. Parsed one by one, the pieces give the same blocks as the whole text.
import { PLAIN_LINE_CHARS } from "./markdown_limits";

// A backtick fence's info string holds no backtick.
const FENCE_OPEN = /^ {0,3}(`{3,}(?=[^`]*$)|~{3,})/;
const FENCE_CLOSE = /^ {0,3}(`+|~+)[ \t]*$/;
const BLANK = /^[ \t]*$/;
const LIST_ITEM = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
// A list item's first line: indentation, marker (and its number), the space after it, its first character.
const LIST_START = /^([ \t]*)([-+*]|(\d{1,9})[.)])(?:([ \t]+)(\S?)|$)/;
const THEMATIC_BREAK = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;
// Reference and footnote definitions, in a block quote or list item too, reach across the whole text;
// a text holding one is cut only where a line is too long to be read.
const DEFINITION = /^(?:[ \t>]|(?:[-+*]|\d{1,9}[.)])[ \t])*\[[^\]\n]+\]:/m;

// HTML blocks that a blank line does not end, with what ends each.
const LONG_HTML_BLOCKS: ReadonlyArray<readonly [RegExp, RegExp]> = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<![A-Za-z]/, />/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
];

/** Pieces smaller than this are joined with the next one. */
export const PIECE_CHARS = 2_000;

/** What is open: the fence that closes fenced code, what ends an HTML block, or nothing. */
type Open = string | RegExp | null;

/** One reading of the text so far: the code or HTML open outside any container, the content column
 *  of the list item open at the margin, whether the last line may be a paragraph's, and whether that
 *  item holds nothing yet. */
type Reading = { open: Open; item: number | null; text: boolean; bare: boolean };

const FIRST: Reading = { open: null, item: null, text: false, bare: false };

function opened_by(line: string): Open {
  const fence = FENCE_OPEN.exec(line);
  if (fence) return fence[1];
  for (const [start, end] of LONG_HTML_BLOCKS) {
    // A block whose end stands on its first line is over at once.
    if (start.test(line)) return end.test(line.replace(start, "")) ? null : end;
  }
  return null;
}

function closes(open: NonNullable<Open>, line: string): boolean {
  if (open instanceof RegExp) return open.test(line);
  const close = FENCE_CLOSE.exec(line);
  return close !== null && close[1][0] === open[0] && close[1].length >= open.length;
}

// The columns white space takes from column `from` on, a tab to the next multiple of four.
function columns(space: string, from = 0): number {
  let column = from;
  for (const char of space) column = char === "\t" ? column + 4 - (column % 4) : column + 1;
  return column - from;
}

// A list item begun by the line: its content column, whether it is empty, and whether it may not
// interrupt a paragraph (empty, or numbered other than 1).
function item_start(line: string): { column: number; bare: boolean; weak: boolean } | null {
  const found = LIST_START.exec(line);
  if (!found || THEMATIC_BREAK.test(line)) return null;
  const [, space, marker, number, after = "", first = ""] = found;
  const indent = columns(space);
  if (indent > 3) return null;
  const gap = columns(after, indent + marker.length);
  const bare = first === "";
  return {
    column: indent + marker.length + (bare || gap > 4 ? 1 : gap),
    bare,
    weak: bare || (number !== undefined && Number(number) !== 1),
  };
}

const same = (one: Reading, other: Reading) =>
  one.open === other.open && one.item === other.item && one.text === other.text && one.bare === other.bare;

// The readings after `line`, from those before it. What the line starts is looked at only where a
// reading needs it: not inside code, not on a blank line.
function read_line(readings: readonly Reading[], line: string, blank: boolean): Reading[] {
  let seen: { indent: number; start: ReturnType<typeof item_start>; opener: Open } | undefined;
  const look = () =>
    (seen ??= { indent: columns(/^[ \t]*/.exec(line)![0]), start: item_start(line), opener: opened_by(line) });
  const next: Reading[] = [];
  const add = (reading: Reading) => {
    if (!next.some((other) => same(other, reading))) next.push(reading);
  };
  for (const reading of readings) {
    if (reading.open !== null) {
      add({ ...FIRST, open: closes(reading.open, line) ? null : reading.open });
      continue;
    }
    if (blank) {
      add({ ...reading, item: reading.bare ? null : reading.item, text: false, bare: false });
      continue;
    }
    const { indent, start, opener } = look();
    if (reading.item !== null && indent >= reading.item) {
      add({ ...reading, text: true, bare: false });
    } else if (start) {
      add({ open: null, item: start.column, text: !start.bare, bare: start.bare });
      // At the margin, after what may be a paragraph's line, the item may be that paragraph's text.
      if (reading.item === null && reading.text && start.weak) add({ ...FIRST, text: true });
    } else {
      add({ open: opener, item: null, text: opener === null, bare: false });
      // Code and HTML interrupt a paragraph; any other line may continue the item's paragraph.
      if (reading.item !== null && reading.text && opener === null) add(reading);
    }
  }
  return next;
}

function starts_piece(line: string): boolean {
  return /^[^ \t]/.test(line) && !LIST_ITEM.test(line);
}

// A low surrogate: the second half of a character written as two code units.
const second_half = (text: string, at: number) => (text.charCodeAt(at) & 0xfc00) === 0xdc00;

/** The text cut into consecutive pieces of at least `least` characters (the last may be shorter);
 *  joined, they give the text back unchanged. A line of `PLAIN_LINE_CHARS` or more, drawn as plain
 *  text, is also cut inside, into runs of at least that many characters. */
export function markdown_pieces(text: string, least = PIECE_CHARS): string[] {
  if (text.length <= least) return [text];
  const cuttable = !DEFINITION.test(text);
  const pieces: string[] = [];
  let piece_start = 0;
  let line_start = 0;
  let readings: Reading[] = [FIRST];
  // Where the blank lines before this line begin. A piece ends before them: code left open in a list
  // item takes in the blank lines at its end only where the text ends.
  let blanks_from: number | null = null;
  const cut = (at: number) => {
    pieces.push(text.slice(piece_start, at));
    piece_start = at;
  };
  while (line_start < text.length) {
    const feed = text.indexOf("\n", line_start);
    const line_end = feed === -1 ? text.length : feed;
    const line = text.slice(line_start, line_end).replace(/\r$/, "");
    const outside = readings.every((reading) => reading.open === null);
    if (cuttable && outside && blanks_from !== null && blanks_from - piece_start >= least && starts_piece(line)) {
      cut(blanks_from);
    }
    for (let at = line_start + PLAIN_LINE_CHARS; line_end - at > PLAIN_LINE_CHARS; at += PLAIN_LINE_CHARS) {
      if (second_half(text, at)) at += 1;
      cut(at);
    }
    const blank = BLANK.test(line);
    readings = read_line(readings, line, blank);
    blanks_from = blank ? (blanks_from ?? line_start) : null;
    line_start = line_end + 1;
  }
  pieces.push(text.slice(piece_start));
  return pieces;
}
