// What the cutter, the limits and the quick scans know of Markdown's lines without reading them: the
// few line shapes that decide where blocks begin and end. Each rule is held against the reader's own
// reading of the same lines (markdown_syntax.test.ts).

/** A line ends where the reader ends it: at "\r\n", "\n" or a lone "\r". */
export const LINE_END = /\r\n|\r|\n/g;
export const BLANK = /^[ \t]*$/;
/** A fence opening fenced code; a backtick fence's info string holds no backtick. */
export const FENCE_OPEN = /^ {0,3}(`{3,}(?=[^`]*$)|~{3,})/;
/** A line that may close fenced code: a run of one mark and blanks. */
const FENCE_CLOSE = /^ {0,3}(`+|~+)[ \t]*$/;
/** A list item's marker at the margin, with what follows it. */
export const LIST_ITEM = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
/** A list item's first line: indentation, marker (and its number), the space after it, its first
 *  character. */
export const LIST_START = /^([ \t]*)([-+*]|(\d{1,9})[.)])(?:([ \t]+)(\S?)|$)/;
export const THEMATIC_BREAK = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;
/** A heading line at the margin (ATX), its level and its text. */
export const ATX_HEADING = /^#{1,6}(?:[ \t]|$)/;
const ATX_PARTS = /^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$/;
/** The line under a setext heading: "=" for level 1, "-" for level 2. */
const SETEXT_UNDERLINE = /^ {0,3}(=+|-+)[ \t]*$/;
/** A line that may open an HTML block, at the margin or inside a quote or list item. */
export const MAY_OPEN_HTML = /^(?:[ \t>]|(?:[-+*]|\d{1,9}[.)])[ \t])*</;
/** A block quote's or a list item's marker, with the white space before it and the space after it. */
export const CONTAINER_MARKER = /([ \t]*)(?:>|(?:[-+*]|\d{1,9}[.)])(?![^ \t]))[ \t]?/y;
/** A note's definition at the margin. */
export const NOTE_DEFINITION = /^ {0,3}\[\^[^\]\s]+\]:/;
/** A table's delimiter row: cells of dashes, each with an optional colon at either end. */
export const TABLE_DELIMITER = /^ {0,3}\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/;
/** A line that may be a table's row: it holds a pipe. */
export const TABLE_ROW = /\|/;

/** HTML blocks that a blank line does not end, with what ends each. */
const LONG_HTML_BLOCKS: ReadonlyArray<readonly [RegExp, RegExp]> = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<![A-Za-z]/, />/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
];
/** Any HTML block's first line at the margin: a blank line ends those not in `LONG_HTML_BLOCKS`. */
const HTML_BLOCK_START = /^ {0,3}<(?:[A-Za-z][A-Za-z0-9-]*(?:[\s/>]|$)|\/[A-Za-z][A-Za-z0-9-]*[\s>]|[!?])/;

/** What is open: the fence that closes fenced code, what ends an HTML block, or nothing. */
export type Open = string | RegExp | null;

/** What a line at the margin opens that later lines stay inside of: fenced code or a long HTML block. */
export function opened_by(line: string): Open {
  const fence = FENCE_OPEN.exec(line);
  if (fence) return fence[1];
  for (const [start, end] of LONG_HTML_BLOCKS) {
    // A block whose end stands on its first line is over at once.
    if (start.test(line)) return end.test(line.replace(start, "")) ? null : end;
  }
  return null;
}

/** Whether `line` closes what `open` opened. */
export function closes(open: NonNullable<Open>, line: string): boolean {
  if (open instanceof RegExp) return open.test(line);
  const close = FENCE_CLOSE.exec(line);
  return close !== null && close[1][0] === open[0] && close[1].length >= open.length;
}

/** A heading line's level and text, for an ATX heading of levels 1 to 3 at the margin. */
export function atx_heading(line: string): { level: number; label: string } | null {
  const found = ATX_PARTS.exec(line);
  if (!found || found[1].length > 3) return null;
  return { level: found[1].length, label: found[2] ?? "" };
}

/** The level of the setext heading `line` underlines (1 or 2), or 0. */
export function setext_level(line: string): number {
  const found = SETEXT_UNDERLINE.exec(line);
  return found ? (found[1][0] === "=" ? 1 : 2) : 0;
}

/** Whether `line` opens an HTML block at the margin that a blank line ends. */
export const opens_short_html = (line: string) => HTML_BLOCK_START.test(line) && opened_by(line) === null;
