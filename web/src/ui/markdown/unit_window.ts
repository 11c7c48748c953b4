import { first_where } from "../first_where";

// Which units of a long text are drawn: those near what the reader sees. Every unit keeps its
// place as a box of its last known height, so positions come from the heights alone.

/** A run of units [from, to). */
export type UnitRange = readonly [number, number];

/** What the reader sees and what is kept near it. */
export type UnitWindow = {
  /** The units on screen. */
  visible: UnitRange;
  /** The units to draw: those on screen and up to `WANTED_SCREENS` screens either side. */
  wanted: UnitRange;
  /** Drawn units outside this run are let go: a wider margin, so a small scroll back lets go of
   *  nothing it has just drawn. */
  kept: UnitRange;
};

const WANTED_SCREENS = 1.5;
const KEPT_SCREENS = 3;

/** Where each unit starts; the last entry is where the text ends. */
export function unit_offsets(heights: readonly number[]): number[] {
  const offsets = [0];
  for (const height of heights) offsets.push(offsets[offsets.length - 1] + height);
  return offsets;
}

// The first unit that ends below `y` (the number of units if none does).
export function first_ending_below(offsets: ArrayLike<number>, y: number): number {
  return first_where(0, offsets.length - 1, (unit) => offsets[unit + 1] > y);
}

/** The units that reach into [top, bottom), from the units' offsets (`unit_offsets`). */
export function units_between(offsets: readonly number[], top: number, bottom: number): UnitRange {
  const from = first_ending_below(offsets, top);
  let to = from;
  while (to < offsets.length - 1 && offsets[to] < bottom) to += 1;
  return [from, Math.max(to, from)];
}

/** The window of a reader whose screen shows [top, top + height) of the text. */
export function unit_window(offsets: readonly number[], top: number, height: number): UnitWindow {
  return {
    visible: units_between(offsets, top, top + height),
    wanted: units_between(offsets, top - WANTED_SCREENS * height, top + (1 + WANTED_SCREENS) * height),
    kept: units_between(offsets, top - KEPT_SCREENS * height, top + (1 + KEPT_SCREENS) * height),
  };
}

/** The units to draw next, most wanted first: those on screen, then those below it, then those
 *  above it nearest first. */
export function wanted_order(window: UnitWindow): number[] {
  const [top, bottom] = window.visible;
  const [from, to] = window.wanted;
  const order: number[] = [];
  for (let unit = top; unit < bottom; unit += 1) order.push(unit);
  for (let unit = Math.max(bottom, from); unit < to; unit += 1) order.push(unit);
  for (let unit = Math.min(top, to) - 1; unit >= from; unit -= 1) order.push(unit);
  return order;
}

const within = (range: UnitRange, unit: number) => unit >= range[0] && unit < range[1];

/** The units drawn after one turn: those drawn and still kept, and the next wanted ones up to
 *  `chars` characters (at least one), leaving out those `held` back for now. Gives `drawn` itself
 *  when nothing changes. */
export function next_drawn(
  drawn: ReadonlySet<number>,
  window: UnitWindow,
  sizes: readonly number[],
  chars: number,
  held: (unit: number) => boolean = () => false,
): ReadonlySet<number> {
  const next = new Set([...drawn].filter((unit) => within(window.kept, unit)));
  let taken = 0;
  for (const unit of wanted_order(window)) {
    if (next.has(unit) || held(unit)) continue;
    if (taken > 0 && taken + sizes[unit] > chars) break;
    next.add(unit);
    taken += sizes[unit];
  }
  const same = next.size === drawn.size && [...next].every((unit) => drawn.has(unit));
  return same ? drawn : next;
}

/** Whether a turn would change what is drawn. */
export function drawing_left(drawn: ReadonlySet<number>, window: UnitWindow): boolean {
  return wanted_order(window).some((unit) => !drawn.has(unit)) || [...drawn].some((unit) => !within(window.kept, unit));
}

/** How far the text must scroll so that what the reader sees stays where it was, once the units
 *  in `changed` took their new heights: the change of every unit that ends above the screen's
 *  top. `offsets` are those before the change, `top` the screen's top in the text. */
export function scroll_correction(
  offsets: readonly number[],
  top: number,
  changed: ReadonlyMap<number, number>,
): number {
  const first_seen = first_ending_below(offsets, top);
  let correction = 0;
  for (const [unit, height] of changed) {
    if (unit < first_seen) correction += height - (offsets[unit + 1] - offsets[unit]);
  }
  return correction;
}
