// Markdown's line rules as the cutter, the limits and the quick scan apply them without reading a
// text: the few line shapes that decide where blocks begin and end, and the sizes the reader counts
// them by (micromark's own constants). Each rule is held against the GFM reader's reading of the same
// lines, with every kind of line end (`markdown_syntax.test.ts`).
import { codes, constants } from "micromark-util-symbol";

/** A tab takes a line to the next column that is a multiple of this. */
export const TAB_SIZE = constants.tabSize;
const FENCE = constants.codeFencedSequenceSizeMin;
// A list item's marker: a bullet, or a number (of at most nine digits) and its mark.
const LIST_NUMBER = `\\d{1,${constants.listItemValueSizeMax - 1}}`;
const LIST_MARKER = `[-+*]|${LIST_NUMBER}[.)]`;

export const BLANK = /^[ \t]*$/;
/** A line at the margin: no blank before its first character. */
export const AT_MARGIN = /^[^ \t]/;
/** A fence opening fenced code; a backtick fence's info string holds no backtick. */
export const FENCE_OPEN = /* @__PURE__ */ new RegExp(`^ {0,3}(\`{${FENCE},}(?=[^\`]*$)|~{${FENCE},})`);
/** A line that may close fenced code: a run of one mark and blanks. */
const FENCE_CLOSE = /^ {0,3}(`+|~+)[ \t]*$/;
/** A list item's marker at the margin, with what follows it. */
export const LIST_ITEM = /* @__PURE__ */ new RegExp(`^(?:${LIST_MARKER})(?:[ \\t]|$)`);
/** A list item's first line: indentation, marker (and its number), the space after it, its first
 *  character. */
export const LIST_START = /* @__PURE__ */ new RegExp(`^([ \\t]*)([-+*]|(${LIST_NUMBER})[.)])(?:([ \\t]+)(\\S?)|$)`);
export const THEMATIC_BREAK = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;
/** A heading line at the margin (ATX), its level and its text. */
export const ATX_HEADING = /^#{1,6}(?:[ \t]|$)/;
const ATX_PARTS = /^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$/;
/** The line under a setext heading: "=" for level 1, "-" for level 2. */
const SETEXT_UNDERLINE = /^ {0,3}(=+|-+)[ \t]*$/;
/** A line that may open an HTML block, at the margin or inside a quote or list item. */
export const MAY_OPEN_HTML = /* @__PURE__ */ new RegExp(`^(?:[ \\t>]|(?:${LIST_MARKER})[ \\t])*<`);
/** A block quote's or a list item's marker, with the white space before it and the space after it. */
export const CONTAINER_MARKER = /* @__PURE__ */ new RegExp(`([ \\t]*)(?:>|(?:${LIST_MARKER})(?![^ \\t]))[ \\t]?`, "y");
/** A line that begins a block of its own, which no setext underline makes a heading: a quote, an ATX
 *  heading, an HTML block, a fence, indented code. */
export const OWN_BLOCK = /* @__PURE__ */ new RegExp(`^(?: {0,3}(?:[>#<]|\`{${FENCE}}|~{${FENCE}})| {${TAB_SIZE}}|\\t)`);
/** A line the quick scan takes for a table's row, which no setext underline makes a heading either:
 *  it begins with a pipe. A paragraph's line may too, and the index then finds its heading. */
export const TABLE_ROW_START = /^ {0,3}\|/;
/** A note's definition at the margin. */
export const NOTE_DEFINITION = /^ {0,3}\[\^[^\]\s]+\]:/;
/** A note's definition at the margin that the reader takes as one wherever it stands: it ends the
 *  paragraph, list, quote or table before it. Labels holding an escape or a bracket are left aside. */
export const NOTE_START = /^\[\^[^\s[\]\\]{1,999}\]:/;
/** A link definition whole on one line at the margin, of a plain destination and at most a quoted
 *  title: where a block begins, it is a definition, and so is such a line after it. */
export const LINK_DEFINITION_LINE =
  /^\[(?![\^ \t]*\])(?!\^)(?:[^\\[\]]|\\.)+\]:[ \t]*[^\s<>()\\]+(?:[ \t]+(?:"[^"\\]*"|'[^'\\]*'))?[ \t]*$/;
/** A table's delimiter row: cells of dashes, each with an optional colon at either end. */
export const TABLE_DELIMITER = /^ {0,3}\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/;
/** A line that may be a table's row: it holds a pipe. */
export const TABLE_ROW = /\|/;
/** A line that may be a table's head row at the margin: holding a pipe, not in a quote, no heading. */
export const is_table_head = (line: string) => /^[^ \t>#]/.test(line) && TABLE_ROW.test(line);
/** A line that goes on with a table at the margin as its row: at the margin, holding a pipe, and
 *  beginning no other block (a quote, a heading, HTML, a fence, a list item). */
export const table_row_goes_on = (line: string) =>
  TABLE_ROW.test(line) && /^[^ \t>#<`~]/.test(line) && !LIST_ITEM.test(line) && !NOTE_START.test(line);

/** The cells of a table's row, as written: what its pipes part, less a pipe escaped (a backslash
 *  escapes the character after it, itself too) and the pipes at the row's ends. */
export function row_cells(line: string): string[] {
  const inner = line.trim().replace(/^\|/, "");
  const cells: string[] = [];
  let from = 0;
  for (let at = 0; at < inner.length; at += 1) {
    if (inner[at] === "\\") at += 1;
    else if (inner[at] === "|") {
      cells.push(inner.slice(from, at));
      from = at + 1;
    }
  }
  if (from < inner.length || cells.length === 0) cells.push(inner.slice(from));
  return cells;
}

/** How many cells a table's row has (`row_cells`). */
export const table_cells = (line: string) => row_cells(line).length;

/** The columns white space takes from column `from` on, a tab to the next multiple of `TAB_SIZE`. */
function columns(space: string, from = 0): number {
  let column = from;
  for (const char of space) column = char === "\t" ? column + TAB_SIZE - (column % TAB_SIZE) : column + 1;
  return column - from;
}

/** The columns of a line's indentation. */
export const indentation = (line: string) => columns(/^[ \t]*/.exec(line)![0]);

/** A list item begun by a line: its indentation and content column, its kind of marker (the bullet,
 *  or the mark after the number: items of one list share it), its number (1 for a bullet), whether it
 *  is empty, and whether it may not interrupt a paragraph (empty, or numbered other than 1). */
export type ItemStart = {
  indent: number;
  column: number;
  marker: string;
  number: number;
  bare: boolean;
  weak: boolean;
};

/** The list item `line` begins at most three columns in, or null. */
export function item_start(line: string): ItemStart | null {
  const found = LIST_START.exec(line);
  if (!found || THEMATIC_BREAK.test(line)) return null;
  const [, space, marker, number, after = "", first = ""] = found;
  const indent = columns(space);
  if (indent >= TAB_SIZE) return null;
  const gap = columns(after, indent + marker.length);
  const bare = first === "";
  return {
    indent,
    // Content more than a tab's width after the marker is indented code in the item.
    column: indent + marker.length + (bare || gap > TAB_SIZE ? 1 : gap),
    marker: marker.slice(-1),
    number: number === undefined ? 1 : Number(number),
    bare,
    weak: bare || (number !== undefined && Number(number) !== 1),
  };
}

/** What a line of a list item holds, for a lazy line after it: the text of a paragraph, which a line
 *  beginning no block goes on ("prose"); anything else ("other"); or what may open a block that runs
 *  over later lines and hides what they are ("opaque": fenced code, HTML, a table). Where unsure, not
 *  "prose". */
export type ItemLine = "prose" | "other" | "opaque";

// What may open a block running over later lines, after the quote and list markers that lead a line.
const OPAQUE = /* @__PURE__ */ new RegExp(`^[ \\t]*(?:(?:>|${LIST_MARKER})[ \\t]*)*(?:\`{3}|~{3}|<)|\\|`);
// The quote and list markers that lead a line, each with the spaces that part it from what follows.
const NESTED_MARKERS = /* @__PURE__ */ new RegExp(`^(?:(?:>|${LIST_MARKER}) {1,3}(?! ))*`);
// A line, with no blank before it, that may be a paragraph's text and may also begin a block.
const MAY_BEGIN_BLOCK = /^(?:[>#<`~]|\[[^\]]*\]:)/;

// Whether `line`, with no blank before it, is a paragraph's text whatever precedes it.
const paragraph_text = (line: string) =>
  /^[^ \t]/.test(line) &&
  !MAY_BEGIN_BLOCK.test(line) &&
  !THEMATIC_BREAK.test(line) &&
  !SETEXT_UNDERLINE.test(line) &&
  !TABLE_DELIMITER.test(line) &&
  item_start(line) === null;

/** What `line` of a list item whose content begins at column `column` holds (`ItemLine`): its first
 *  line (`column` 0), or a line in the item by its indentation. */
export function item_line(line: string, column: number): ItemLine {
  if (OPAQUE.test(line)) return "opaque";
  const own = line.slice(column);
  if (!/^ *$/.test(line.slice(0, column)) || !/^ {0,3}[^ \t]/.test(own)) return "other";
  return paragraph_text(own.trimStart().replace(NESTED_MARKERS, "")) ? "prose" : "other";
}

/** Whether `line`, after a paragraph's line in a list item and less indented than the item's content,
 *  can only go on with that paragraph (a lazy line): it begins nothing that ends a paragraph. */
export const only_lazy = (line: string): boolean => !OPAQUE.test(line) && paragraph_text(line.replace(/^[ \t]*/, ""));

/** A line that, after a blank line, ends every block quote and list item: at the margin, and
 *  beginning no list item. */
export const ends_containers_after_blank = (line: string) => AT_MARGIN.test(line) && !LIST_ITEM.test(line);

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

/** What leads every line that opens fenced code or HTML. */
const MAY_OPEN = /^ {0,3}[`~<]/;

/** What a line at the margin opens that later lines stay inside of: fenced code or a long HTML block. */
export function opened_by(line: string): Open {
  // Most lines open nothing: one look at what leads them spares the patterns below.
  if (!MAY_OPEN.test(line)) return null;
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

/** An ATX heading line's level (1 to 6) and text, at most three spaces in. */
export function atx_line(line: string): { level: number; label: string } | null {
  const found = ATX_PARTS.exec(line);
  return found ? { level: found[1].length, label: found[2] ?? "" } : null;
}

/** A heading line's level and text, for an ATX heading of levels 1 to 3 at the margin. */
export function atx_heading(line: string): { level: number; label: string } | null {
  const found = atx_line(line);
  return found && found.level <= 3 ? found : null;
}

/** The code unit that leads the line at `start` of `text`, after at most three spaces (less than
 *  indented code's): only a line led by a fence mark can open or close fenced code, and only one led
 *  by a number sign can be an ATX heading. */
export function line_lead(text: string, start: number): number {
  let at = start;
  while (at < start + TAB_SIZE - 1 && text.charCodeAt(at) === codes.space) at += 1;
  return text.charCodeAt(at);
}

/** Whether a line led by `lead` (`line_lead`) may open or close fenced code. */
export const is_fence_mark = (lead: number) => lead === codes.graveAccent || lead === codes.tilde;
/** What leads an ATX heading's line (`line_lead`). */
export const HEADING_MARK = codes.numberSign;

/** The level of the setext heading `line` underlines (1 or 2), or 0. */
export function setext_level(line: string): number {
  const found = SETEXT_UNDERLINE.exec(line);
  return found ? (found[1][0] === "=" ? 1 : 2) : 0;
}

/** Whether `line` opens an HTML block at the margin that a blank line ends. */
export const opens_short_html = (line: string) => HTML_BLOCK_START.test(line) && opened_by(line) === null;
