// A long result is drawn a piece at a time so that the page answers while it fills. A piece ends
// only where the Markdown that follows cannot depend on what came before: a blank line, then a line
// at the margin that starts no list item, outside fenced code and outside the HTML blocks that run
// past blank lines. Parsed one by one, the pieces give the same blocks as the whole text.

const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})/;
const FENCE_CLOSE = /^ {0,3}(`+|~+)[ \t]*$/;
const LIST_ITEM = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
// Reference and footnote definitions reach across the whole text; a text holding one is not cut.
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;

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

type Open = { fence: string } | { html_end: RegExp } | null;

function opened_by(line: string): Open {
  const fence = FENCE_OPEN.exec(line);
  if (fence) return { fence: fence[1] };
  for (const [start, end] of LONG_HTML_BLOCKS) {
    // A block whose end stands on its first line is over at once.
    if (start.test(line)) return end.test(line.replace(start, "")) ? null : { html_end: end };
  }
  return null;
}

function closes(open: NonNullable<Open>, line: string): boolean {
  if ("fence" in open) {
    const close = FENCE_CLOSE.exec(line);
    return close !== null && close[1][0] === open.fence[0] && close[1].length >= open.fence.length;
  }
  return open.html_end.test(line);
}

function starts_piece(line: string, previous_blank: boolean): boolean {
  return previous_blank && /^[^ \t]/.test(line) && !LIST_ITEM.test(line);
}

/** The text cut into consecutive pieces of at least `least` characters (the last may be shorter);
 *  joined, they give the text back unchanged. */
export function markdown_pieces(text: string, least = PIECE_CHARS): string[] {
  if (text.length <= least || DEFINITION.test(text)) return [text];
  const pieces: string[] = [];
  let piece_start = 0;
  let line_start = 0;
  let open: Open = null;
  let previous_blank = false;
  while (line_start < text.length) {
    const feed = text.indexOf("\n", line_start);
    const line_end = feed === -1 ? text.length : feed + 1;
    const line = text.slice(line_start, feed === -1 ? text.length : feed).replace(/\r$/, "");
    if (open !== null) {
      if (closes(open, line)) open = null;
      previous_blank = false;
    } else {
      if (line_start - piece_start >= least && starts_piece(line, previous_blank)) {
        pieces.push(text.slice(piece_start, line_start));
        piece_start = line_start;
      }
      open = opened_by(line);
      previous_blank = /^[ \t]*$/.test(line);
    }
    line_start = line_end;
  }
  pieces.push(text.slice(piece_start));
  return pieces;
}
