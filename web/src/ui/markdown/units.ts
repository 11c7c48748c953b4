// Where a text's units are: cut at its lines, and found by offset.
import { first_where } from "../first_where";
import { UNIT_CHARS } from "../limits";
import { plain_runs } from "../plain_text/plain_runs";

/** The index of the range of `bounds` (starts, then the end) that holds `at`. */
export function range_of(bounds: readonly number[], at: number): number {
  return first_where(1, bounds.length - 1, (index) => bounds[index] > at) - 1;
}

/** Where `text[from, to)` is cut into units: the ends of its runs of lines (`plain_runs`), of about
 *  `UNIT_CHARS` each. */
export function unit_ends(text: string, from = 0, to = text.length): number[] {
  return plain_runs(text, UNIT_CHARS, from, to).map((run) => run.end);
}
