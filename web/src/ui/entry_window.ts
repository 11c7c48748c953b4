import { first_where } from "./first_where";

// Which entries of a long list of entries of different heights are drawn: those near what its
// scroller shows. The entries not drawn hold their room in gaps: each its pitch (its height and the
// space after it) as measured when it was last drawn, else as estimated from its length.

/** A run of entries [from, to). */
export type EntryRange = readonly [number, number];

/** A row of a drawn list: an entry, or a gap `height` px high holding the room of `entries`. */
export type WindowRow = { entry: number } | { gap: EntryRange; height: number };

/** Entries drawn at most at once, however small their estimates. */
export const MOST_DRAWN = 300;

// The estimate before any entry is measured: a line, and a share of a line per character.
const FIRST_LINE_PX = 28;
const FIRST_PX_PER_CHAR = 0.6;

/** The pitches measured so far (NaN: never drawn) of entries of the given lengths. */
export type Measures = { readonly lengths: readonly number[]; readonly measured: Float64Array };

export const new_measures = (lengths: readonly number[]): Measures => ({
  lengths,
  measured: new Float64Array(lengths.length).fill(Number.NaN),
});

/** The measures for a changed list: an entry at the same place with the same length keeps its own. */
export function carried_measures(last: Measures, lengths: readonly number[]): Measures {
  const next = new_measures(lengths);
  const kept = Math.min(last.lengths.length, lengths.length);
  for (let entry = 0; entry < kept; entry += 1) {
    if (last.lengths[entry] === lengths[entry]) next.measured[entry] = last.measured[entry];
  }
  return next;
}

const first_estimate = (length: number) => FIRST_LINE_PX + length * FIRST_PX_PER_CHAR;

/** How much taller the measured entries are than first estimated: the estimates' scale (1 while
 *  nothing is measured). */
export function estimate_scale({ lengths, measured }: Measures): number {
  let taken = 0;
  let estimated = 0;
  measured.forEach((pitch, entry) => {
    if (Number.isNaN(pitch)) return;
    taken += pitch;
    estimated += first_estimate(lengths[entry]);
  });
  return taken > 0 ? taken / estimated : 1;
}

/** Each entry's pitch: measured, else estimated at `scale`. */
export function entry_pitches({ lengths, measured }: Measures, scale: number): Float64Array {
  const pitches = new Float64Array(lengths.length);
  lengths.forEach((length, entry) => {
    const known = measured[entry];
    pitches[entry] = Number.isNaN(known) ? scale * first_estimate(length) : known;
  });
  return pitches;
}

/** Where each entry starts; the last value is where the list ends. */
export function entry_offsets(pitches: Float64Array): Float64Array {
  const offsets = new Float64Array(pitches.length + 1);
  pitches.forEach((pitch, entry) => (offsets[entry + 1] = offsets[entry] + pitch));
  return offsets;
}

/** The first entry that ends below `y` (the number of entries when none does). */
export function entry_at(offsets: Float64Array, y: number): number {
  return first_where(0, offsets.length - 1, (entry) => offsets[entry + 1] > y);
}

/** The entries to draw for a view that shows [top, top + height) of the list: those it shows and
 *  a screen of them either side, at least one and at most `MOST_DRAWN`. */
export function entries_near(offsets: Float64Array, top: number, height: number): EntryRange {
  const count = offsets.length - 1;
  const first = Math.min(entry_at(offsets, top - height), Math.max(count - 1, 0));
  const last = Math.max(entry_at(offsets, top + 2 * height) + 1, first + 1);
  const shown = Math.min(entry_at(offsets, top), Math.max(count - 1, 0));
  // Too many entries for the screens (estimates far too small): those from the view on.
  if (last - first > MOST_DRAWN) return [shown, Math.min(shown + MOST_DRAWN, count)];
  return [first, Math.min(last, count)];
}

/** The entries drawn: `range` and those `kept` drawn wherever they are, in order. */
export function drawn_entries(range: EntryRange, kept: readonly number[], count: number): number[] {
  const extra = kept.filter((entry) => entry >= 0 && entry < count && (entry < range[0] || entry >= range[1]));
  const drawn: number[] = [];
  for (let entry = range[0]; entry < range[1]; entry += 1) drawn.push(entry);
  return [...new Set(extra)].concat(drawn).sort((a, b) => a - b);
}

/** The rows of a list that draws `drawn` (in order): a gap holds the entries between them, less the
 *  `spacing` the list already puts between the gap and the entry after it. */
export function window_rows(drawn: readonly number[], offsets: Float64Array, spacing: number): WindowRow[] {
  const rows: WindowRow[] = [];
  const gap = (from: number, to: number) => {
    if (to > from) rows.push({ gap: [from, to], height: Math.max(offsets[to] - offsets[from] - spacing, 0) });
  };
  let next = 0;
  for (const entry of drawn) {
    gap(next, entry);
    rows.push({ entry });
    next = entry + 1;
  }
  gap(next, offsets.length - 1);
  return rows;
}

/** How far what a reader sees at `top` moved when the entries' pitches changed from `before` to
 *  `after`: the change of every entry above the one at the view's top. */
export function moved_above(before: Float64Array, after: Float64Array, top: number): number {
  const anchor = entry_at(entry_offsets(before), top);
  let moved = 0;
  for (let entry = 0; entry < anchor && entry < after.length; entry += 1) moved += after[entry] - before[entry];
  return moved;
}
