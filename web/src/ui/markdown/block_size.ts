// The reader's one size rule, the same whichever way a text is read (whole, or a piece at a time):
// a step reads no run of a block longer than `MOST_BLOCK_CHARS` that it cannot cut. A large block is
// cut where its syntax allows (`block_places`: a list between its items, a table between its rows,
// code between its lines, a run of definitions between them, a note's body or a quote between its
// paragraphs, code where it begins after a paragraph), and only a run between two such places that
// is longer than the bound (one paragraph, one quote of one paragraph) is held as the plain text it
// is, never read. Code is read whatever its length: it is not read inline, and it is drawn a run of
// its lines at a time.
import { MOST_BLOCK_CHARS } from "../limits";
import { lines_of } from "../plain_text/line_ends";
import { BLANK, FENCE_OPEN, indentation, TAB_SIZE } from "./markdown_syntax";
import { block_places } from "./piece_cutter";

/** Whether a run of `chars` characters that cannot be cut is too large to read in one step. */
export const too_large_to_read = (chars: number): boolean => chars > MOST_BLOCK_CHARS;

/** The runs `[from, to)` of `block` (one of `markdown_block_bounds`) held for their size: drawn as
 *  the plain text they are, never read. */
export function held_for_size(block: string): Array<[number, number]> {
  if (!too_large_to_read(block.length)) return [];
  const { bounds, continued } = block_places(block);
  const held: Array<[number, number]> = [];
  for (let index = 0; index + 1 < bounds.length; index += 1) {
    const from = bounds[index];
    const to = bounds[index + 1];
    // A run of a note's body begins indented, as code does, but is read.
    const goes_on = continued.get(from);
    const code = goes_on ? FENCE_OPEN.test(goes_on.head) : begins_code(block, from, to);
    if (too_large_to_read(to - from) && !code) held.push([from, to]);
  }
  return held;
}

// Whether the run `[from, to)` of `block` begins with code: a fence, or an indented line.
function begins_code(block: string, from: number, to: number): boolean {
  for (const { start, end } of lines_of(block, from, to)) {
    const line = block.slice(start, end);
    if (!BLANK.test(line)) return FENCE_OPEN.test(line) || indentation(line) >= TAB_SIZE;
  }
  return false;
}
