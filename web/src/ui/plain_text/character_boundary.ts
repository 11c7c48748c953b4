// Where a text may be cut without parting a character: between the characters a reader sees
// (Unicode's grapheme clusters), so that a letter keeps its combining marks, an emoji sequence (joined
// by joiners, with a variation selector or a skin tone, a flag's two letters) stays whole, and so do
// a surrogate pair and a "\r\n". Only the few code units around a place are segmented: a cluster
// longer than `MOST_MARKS` code units may be cut inside, never between a pair's halves. Which of a
// run of flags' letters pair depends on all of the run before, so the letters are counted back, but
// no further than a place the caller knows to be a boundary (the last cut): cutting a line of flags
// costs the line, not its square.
import { MOST_MARKS } from "../limits";

/** Which way from a place a cut may move: back toward the text's start, or on toward its end. */
export type Toward = "start" | "end";

// Made on first use: most pages never cut a line.
let graphemes: Intl.Segmenter | null = null;

// The code units read after the last place asked about: a boundary depends on the character after
// it, which may be a surrogate pair.
const AFTER = 2;

// A flag's letters (regional indicators), each a surrogate pair.
const is_regional_indicator = (text: string, at: number) => {
  const code = text.codePointAt(at) ?? 0;
  return code >= 0x1f1e6 && code <= 0x1f1ff;
};

// Where segmenting may begin at or before `at` and find the boundaries after it: not inside a pair,
// nor between the two letters of a flag. The letters pair from the start of their run, or from
// `known`, a boundary, if that comes first: a boundary never parts a flag, so they pair from there too.
function reading_start(text: string, at: number, known: number): number {
  const start = inside_pair(text, at) ? at - 1 : at;
  let letters = 0;
  for (let back = start - 2; back >= known && is_regional_indicator(text, back); back -= 2) letters += 1;
  return letters % 2 === 0 ? start : start - 2;
}

// The character boundaries in `[from, to]`, segmented from `MOST_MARKS` code units before `from`.
function boundaries_in(text: string, from: number, to: number, known: number): number[] {
  graphemes ??= new Intl.Segmenter(undefined, { granularity: "grapheme" });
  const start = reading_start(text, Math.max(known, from - MOST_MARKS), known);
  const end = Math.min(text.length, to + AFTER);
  const found: number[] = [];
  for (const { index } of graphemes.segment(text.slice(start, end))) {
    const at = start + index;
    if (at >= from && at <= to) found.push(at);
  }
  if (end === text.length && end <= to) found.push(end);
  return found;
}

const is_high_surrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
const is_low_surrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;
const inside_pair = (text: string, at: number) =>
  is_low_surrogate(text.charCodeAt(at)) && is_high_surrogate(text.charCodeAt(at - 1));

/** Whether a cut at `at` keeps every character whole; the text's ends are boundaries. `known` is a
 *  boundary at or before `at` (the text's start, a line's start, the last cut): nothing before it is
 *  read. */
export function is_character_boundary(text: string, at: number, known = 0): boolean {
  if (at <= 0 || at >= text.length) return true;
  return boundaries_in(text, at, at, known).length > 0;
}

/** The character boundary nearest `at` toward the text's start or end, at most `MOST_MARKS` code
 *  units away and short of `bound`; where a character is longer than that, `at` itself, moved off
 *  the second half of a surrogate pair the same way. `known` is a boundary at or before `at` (the
 *  text's start, a line's start, the last cut): nothing before it is read. */
export function character_cut(text: string, at: number, toward: Toward, bound: number, known = 0): number {
  if (toward === "start") {
    const found = boundaries_in(text, Math.max(at - MOST_MARKS, bound + 1), at, known);
    if (found.length > 0) return found[found.length - 1];
    return inside_pair(text, at) ? at - 1 : at;
  }
  const found = boundaries_in(text, at, Math.min(at + MOST_MARKS, bound - 1), known);
  if (found.length > 0) return found[0];
  return inside_pair(text, at) ? at + 1 : at;
}
