// A long plain text cut into runs of whole lines, each drawn as a block of its own: the web view lays
// each run out apart, so no length or line shape makes laying out the whole text slow. The runs
// together hold the text exactly, character for character.
import { character_cut, is_character_boundary } from "./character_boundary";
import { BLANK_SEARCH_SHARE, BLANK_SHOWN, RUN_CHARS } from "../limits";
import { is_line_start } from "./line_ends";

/** A run of a text: its characters [start, end). */
export type TextRun = { readonly start: number; readonly end: number };

const BLANKS = "\t \u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u202f\u205f\u3000";
const is_blank = (char: string) => char !== "" && BLANKS.includes(char);
const WIDE_BLANK = new RegExp(`[${BLANKS}]{${BLANK_SHOWN + 1},}`, "g");

// Where a line longer than a run is cut, at most at `limit`: after its last blank in the run's last
// part, else at the character boundary nearest before `limit` (`character_cut`). `start`, where the
// run begins, is a boundary: the boundaries are looked for after it alone.
function cut_in_line(text: string, start: number, limit: number): number {
  const floor = limit - Math.floor((limit - start) / BLANK_SEARCH_SHARE);
  for (let at = limit; at > floor; at -= 1) {
    if (is_blank(text[at - 1]) && !is_blank(text[at]) && is_character_boundary(text, at, start)) return at;
  }
  return character_cut(text, limit, "start", start, start);
}

// Where the last line of `text[start, limit)` that ends in it ends, after its line end ("\r\n", a
// lone "\r" or "\n"), never between a "\r" and its "\n"; `start` where none does.
function last_line_end(text: string, start: number, limit: number): number {
  for (let at = limit; at > start; at -= 1) if (is_line_start(text, at)) return at;
  return start;
}

/** `text[from, to)` cut into runs of at most `most` characters laid out (of a wide blank stretch,
 *  only the first `BLANK_SHOWN` count): each ends after a line end where the run holds one ("\r\n",
 *  a lone "\r" or "\n", never between a "\r" and its "\n"); a line longer than a run is cut at a
 *  character boundary, before a wide blank stretch the run cannot hold whole. An empty span has no
 *  run. */
export function plain_runs(text: string, most = RUN_CHARS, from = 0, to = text.length): TextRun[] {
  // A regular expression searches on to the end of what it is given: a span of a long text is cut as
  // a text of its own, so that cutting it costs the span, not the text.
  if (from > 0 || to < text.length) {
    return plain_runs(text.slice(from, to), most).map((run) => ({ start: run.start + from, end: run.end + from }));
  }
  const runs: TextRun[] = [];
  const wide = new RegExp(WIDE_BLANK.source, "g");
  let blank = wide.exec(text);
  for (let start = 0; start < to;) {
    let limit = start + most;
    while (blank && blank.index < limit) {
      const end = blank.index + blank[0].length;
      limit += Math.max(end - Math.max(blank.index, start) - BLANK_SHOWN, 0);
      if (end > limit) {
        limit = blank.index;
        break;
      }
      blank = wide.exec(text);
    }
    let end = to;
    if (limit < to) {
      const line_end = last_line_end(text, start, limit);
      end = line_end > start ? line_end : cut_in_line(text, start, limit);
    }
    runs.push({ start, end });
    start = end;
  }
  return runs;
}

/** A part of a run: plain characters, or a blank stretch wider than `BLANK_SHOWN` characters, drawn
 *  as a box that shows its first `BLANK_SHOWN` and holds the rest unlaid out. */
export type RunPart = TextRun & { readonly blank: boolean };

/** The parts of `run` in `text`, in order, together exactly the run. */
export function run_parts(text: string, run: TextRun): RunPart[] {
  const slice = text.slice(run.start, run.end);
  const parts: RunPart[] = [];
  let at = 0;
  for (const match of slice.matchAll(WIDE_BLANK)) {
    if (match.index > at) parts.push({ start: run.start + at, end: run.start + match.index, blank: false });
    at = match.index + match[0].length;
    parts.push({ start: run.start + match.index, end: run.start + at, blank: true });
  }
  if (at < slice.length || parts.length === 0) parts.push({ start: run.start + at, end: run.end, blank: false });
  return parts;
}
