// What is read as Markdown. The GFM reader's work grows faster than the nesting of block quotes,
// list items, brackets and emphasis, the steps after it recurse once per level, and a line is read
// and laid out whole; a block with brackets or emphasis nested past `MOST_NESTING`, or a line of
// `PLAIN_LINE_CHARS`, is drawn as the plain text it is. Quotes and list items nested past the bound
// keep their form up to it: the mark that would open the first container past it is read as text
// (`deep_marks`), and what it begins is drawn flat, inside the deepest container kept. (A block's size
// is another rule: `block_size.ts`.)

import type { Literal, Node, Parent } from "unist";
import { MOST_NESTING, PLAIN_LINE_CHARS } from "../limits";
import { LINE_END, lines_of } from "../plain_text/line_ends";
import { BLANK, closes, CONTAINER_MARKER, FENCE_OPEN, TAB_SIZE } from "./markdown_syntax";

// At most the containers open on a line: one per marker, and one per two columns of white space
// before a marker (each list item a line continues takes at least two). A line without a marker
// opens none, and lies in no more than a line before it.
// A tab counted at its widest.
const TAB = /* @__PURE__ */ " ".repeat(TAB_SIZE);

// Where on `line` the mark that opens the first container past the bound is, or -1.
function past_bound(line: string): number {
  let markers = 0;
  let columns = 0;
  CONTAINER_MARKER.lastIndex = 0;
  for (let found = CONTAINER_MARKER.exec(line); found; found = CONTAINER_MARKER.exec(line)) {
    markers += 1;
    columns += found[1].replace(/\t/g, TAB).length;
    if (markers + (columns >> 1) > MOST_NESTING) return found.index + found[1].length;
  }
  return -1;
}

/** Where the lines of `text` nest past `MOST_NESTING`: on each such line, the mark that would open
 *  the first container past it. */
export function deep_marks(text: string): number[] {
  const marks: number[] = [];
  for (const { start, end } of lines_of(text)) {
    const at = past_bound(text.slice(start, end));
    if (at >= 0) marks.push(start + at);
  }
  return marks;
}

// How far brackets nest, or close without opening (the reader looks back through the paragraph for
// each such "]"): the span of the running count of "[" less "]", escaped ones aside.
function bracket_nesting(text: string): number {
  let depth = 0;
  let least = 0;
  let most = 0;
  for (let at = 0; at < text.length; at += 1) {
    const code = text.charCodeAt(at);
    if (code === 0x5c) at += 1;
    else if (code === 0x5b) most = Math.max(most, ++depth);
    else if (code === 0x5d) least = Math.min(least, --depth);
  }
  return most - least;
}

// A run of more emphasis marks than twice the limit beside other text: emphasis nested deeper than it
// (a line of marks alone is a thematic break). Marked pure: the page, which reads no Markdown, keeps
// no copy of it.
const DEEP_EMPHASIS = /* @__PURE__ */ new RegExp(
  `[^*_\\s][ \\t]*[*_]{${2 * MOST_NESTING + 1}}|[*_]{${2 * MOST_NESTING + 1}}[ \\t]*[^*_\\s]`,
);

// Whether `text` is read as Markdown once its deep marks are read as text: no line of
// `PLAIN_LINE_CHARS` or more, and brackets and emphasis nested no deeper than `MOST_NESTING`.
function within_line_limits(text: string): boolean {
  if (bracket_nesting(text) > MOST_NESTING || DEEP_EMPHASIS.test(text)) return false;
  for (const { start, end } of lines_of(text)) if (end - start >= PLAIN_LINE_CHARS) return false;
  return true;
}

/** Whether `text` is read as Markdown as it is: within the line limits, and no quote or list item
 *  nested deeper than `MOST_NESTING`. */
export const within_markdown_limits = (text: string): boolean =>
  within_line_limits(text) && deep_marks(text).length === 0;

/** Whether `text` is one fenced code block, with nothing after its closing fence but blank lines
 *  (or no closing fence): read as Markdown whatever its lines' length, as code is not read inline. */
function is_fenced_code(text: string): boolean {
  const lines = text.split(LINE_END);
  let first = 0;
  while (first < lines.length && BLANK.test(lines[first])) first += 1;
  const fence = first < lines.length ? FENCE_OPEN.exec(lines[first]) : null;
  if (!fence) return false;
  const close = lines.findIndex((line, index) => index > first && closes(fence[1], line));
  return close === -1 || lines.slice(close + 1).every((line) => BLANK.test(line));
}

/** Whether a block (one of `markdown_block_bounds`) is read as Markdown, its deep marks as text, or
 *  drawn as the plain text it is. */
export const read_as_markdown = (block: string): boolean => within_line_limits(block) || is_fenced_code(block);

// What a deep mark is read as: a character that begins no block, put back before anything is drawn.
const FLAT = "\uE000";

/** Whether `text` holds the character deep marks are read as, so that none can be read flat in it. */
export const holds_flat = (text: string): boolean => text.includes(FLAT);

/** `text` with the characters at `marks` (offsets, ascending) read as text. */
export function flatten(text: string, marks: readonly number[]): string {
  let flat = "";
  let at = 0;
  for (const mark of marks) {
    flat += text.slice(at, mark) + FLAT;
    at = mark + 1;
  }
  return flat + text.slice(at);
}

/** Puts back into the texts of `tree`, in order, the marks' own characters `marks` that were read
 *  flat. */
export function unflatten(tree: Node, marks: string): void {
  let next = 0;
  const walk = (node: Node) => {
    const literal = node as Literal;
    if (typeof literal.value === "string" && literal.value.includes(FLAT)) {
      literal.value = literal.value.replace(/\uE000/g, () => marks[next++]);
    }
    if ("children" in node) (node as Parent).children.forEach(walk);
  };
  if (marks.length > 0) walk(tree);
}
