import { first_where } from "../first_where";
import { KEPT_SCREENS, MOST_DRAWN, MOST_GAPS_PX, WANTED_SCREENS } from "../limits";

// Which items of a long run of items of different heights (the units of a text, the entries of a
// list) are drawn: those near what the reader sees. An item not drawn holds its room in a gap: its
// height as measured when it was last drawn, else as estimated from its length. Positions come from
// the heights alone.

/** A run of items [from, to). */
export type ItemRange = readonly [number, number];

/** How an item never drawn is estimated: a line, and a share of a line per character. */
export type Estimate = { readonly line: number; readonly per_char: number };

/** The items' heights: measured once drawn (NaN: never drawn), else their estimate at `scale`, the
 *  share by which the measured items came out taller than estimated. */
export type Heights = {
  readonly lengths: readonly number[];
  readonly estimate: Estimate;
  readonly measured: Float64Array;
  scale: number;
};

/** What the reader sees and what is kept near it. */
export type ItemWindow = {
  /** The items on screen. */
  visible: ItemRange;
  /** The items to draw: those on screen and up to `WANTED_SCREENS` screens either side. */
  wanted: ItemRange;
  /** Drawn items outside this run are let go: a wider margin, so that a small scroll back lets go of
   *  nothing it has just drawn. */
  kept: ItemRange;
};

/** A row of a drawn window: an item, with the room it takes as far as the window knows (what holds
 *  its place while its content is not there to draw), or a gap `height` px high holding the room of
 *  `items`. */
export type WindowRow = { item: number; height: number } | { gap: ItemRange; height: number };

export const new_heights = (lengths: readonly number[], estimate: Estimate): Heights => ({
  lengths,
  estimate,
  measured: new Float64Array(lengths.length).fill(Number.NaN),
  scale: 1,
});

/** The height estimated for an item of `length` characters never drawn. */
export const estimated = ({ line, per_char }: Estimate, length: number) => line + length * per_char;

/** Each item's height: measured, else estimated. */
export function item_heights({ lengths, estimate, measured, scale }: Heights): Float64Array {
  const heights = new Float64Array(lengths.length);
  lengths.forEach((length, item) => {
    const known = measured[item];
    heights[item] = Number.isNaN(known) ? scale * estimated(estimate, length) : known;
  });
  return heights;
}

/** How much taller the measured items came out than estimated (1 while nothing is measured). */
export function fitted_scale({ lengths, estimate, measured }: Heights): number {
  let taken = 0;
  let guessed = 0;
  measured.forEach((height, item) => {
    if (Number.isNaN(height)) return;
    taken += height;
    guessed += estimated(estimate, lengths[item]);
  });
  return taken > 0 && guessed > 0 ? taken / guessed : 1;
}

/** Where each item starts; the last value is where the items end. */
export function item_offsets(heights: ArrayLike<number>): Float64Array {
  const offsets = new Float64Array(heights.length + 1);
  for (let item = 0; item < heights.length; item += 1) offsets[item + 1] = offsets[item] + heights[item];
  return offsets;
}

/** The first item that ends below `y` (the number of items when none does). */
export function first_below(offsets: ArrayLike<number>, y: number): number {
  return first_where(0, offsets.length - 1, (item) => offsets[item + 1] > y);
}

/** The items that reach into [top, bottom), from their offsets. */
export function items_between(offsets: ArrayLike<number>, top: number, bottom: number): ItemRange {
  const from = first_below(offsets, top);
  const to = Math.max(
    first_where(from, offsets.length - 1, (item) => offsets[item] >= bottom),
    from,
  );
  return [from, to];
}

/** The window of a reader whose screen shows [top, top + height) of the items. Too many items for the
 *  screens (estimates far too small) draw `MOST_DRAWN` from the screen on. */
export function item_window(offsets: ArrayLike<number>, top: number, screen: number): ItemWindow {
  // A screen of no height (not laid out yet, or a scroller outside the window) still shows the item
  // at its top, the first where the items begin below it; and one below all items (its scroller not
  // yet moved back after they shrank) the last ones.
  const height = Math.max(screen, 1);
  const end = offsets[offsets.length - 1];
  const at = top < end ? (screen > 0 ? top : Math.max(top, 0)) : Math.max(end - height, 0);
  const visible = items_between(offsets, at, at + height);
  const wanted = items_between(offsets, at - WANTED_SCREENS * height, at + (1 + WANTED_SCREENS) * height);
  if (wanted[1] - wanted[0] > MOST_DRAWN) {
    const capped: ItemRange = [visible[0], Math.min(visible[0] + MOST_DRAWN, offsets.length - 1)];
    return { visible: [visible[0], Math.min(visible[1], capped[1])], wanted: capped, kept: capped };
  }
  const kept = items_between(offsets, at - KEPT_SCREENS * height, at + (1 + KEPT_SCREENS) * height);
  return { visible, wanted, kept };
}

/** The items to draw next, most wanted first: those on screen, then those below it, then those
 *  above it nearest first. */
export function wanted_order(window: ItemWindow): number[] {
  const [top, bottom] = window.visible;
  const [from, to] = window.wanted;
  const order: number[] = [];
  for (let item = top; item < bottom; item += 1) order.push(item);
  for (let item = Math.max(bottom, from); item < to; item += 1) order.push(item);
  for (let item = Math.min(top, to) - 1; item >= from; item -= 1) order.push(item);
  return order;
}

const within = (range: ItemRange, item: number) => item >= range[0] && item < range[1];

/** The items drawn after one turn: those drawn and still kept (or `always` drawn), and the next
 *  wanted ones up to `chars` characters (at least one), leaving out those that `wait` for now.
 *  Gives `drawn` itself when nothing changes. */
export function next_drawn(
  drawn: ReadonlySet<number>,
  window: ItemWindow,
  lengths: readonly number[],
  chars: number,
  wait: (item: number) => boolean = () => false,
  always: readonly number[] = [],
): ReadonlySet<number> {
  const next = new Set([...drawn].filter((item) => within(window.kept, item)));
  for (const item of always) if (item >= 0 && item < lengths.length) next.add(item);
  let taken = 0;
  for (const item of wanted_order(window)) {
    if (next.has(item) || wait(item)) continue;
    if (taken > 0 && taken + lengths[item] > chars) break;
    next.add(item);
    taken += lengths[item];
  }
  const same = next.size === drawn.size && [...next].every((item) => drawn.has(item));
  return same ? drawn : next;
}

/** Whether a turn would change what is drawn. */
export function drawing_left(drawn: ReadonlySet<number>, window: ItemWindow, always: readonly number[] = []): boolean {
  const keep = new Set(always);
  return (
    wanted_order(window).some((item) => !drawn.has(item)) ||
    [...drawn].some((item) => !within(window.kept, item) && !keep.has(item))
  );
}

// The runs of the items the rows lay out, in order: [from, to) items, and whether they are a gap
// (items not drawn) or one item drawn.
function* item_runs(drawn: readonly number[], count: number): Generator<readonly [number, number, boolean]> {
  let next = 0;
  for (const item of drawn) {
    if (item > next) yield [next, item, true];
    yield [item, item + 1, false];
    next = item + 1;
  }
  if (count > next) yield [next, count, true];
}

/** The rows that draw `drawn` (in order): a gap holds the items between them, at `share` of their
 *  room, and an item's row its own room, each less the `spacing` the list already puts after it. */
export function window_rows(
  drawn: readonly number[],
  offsets: ArrayLike<number>,
  spacing: number,
  share = 1,
): WindowRow[] {
  const room = (from: number, to: number, taken: number) =>
    Math.max((offsets[to] - offsets[from]) * taken - spacing, 0);
  return [...item_runs(drawn, offsets.length - 1)].map(([from, to, gap]) =>
    gap ? { gap: [from, to], height: room(from, to, share) } : { item: from, height: room(from, to, 1) },
  );
}

// Past a few million px the engines cannot lay the items out at their heights: the gaps are laid out
// at a share of their room (the items drawn keep their own heights), and a place among the items and
// a place on the page map to each other through the rows.

/** How the items are laid out on the page: where each begins among them (from their heights), those
 *  drawn (in order), at their own heights, and the share of their room the gaps take. */
export type PageLayout = { offsets: ArrayLike<number>; drawn: readonly number[]; share: number };

/** The share of their room the gaps take for items `height` px high in all, where they took `last`:
 *  all of it while the items fit in `MOST_GAPS_PX`, else a share that fits them; the last share
 *  stands while it fits them and fills more than half of it, as a new one moves every gap. */
export function gap_share(height: number, last = 1): number {
  const laid = last * height;
  if (laid <= MOST_GAPS_PX && (last === 1 || laid >= MOST_GAPS_PX / 2)) return last;
  return height <= MOST_GAPS_PX ? 1 : MOST_GAPS_PX / height;
}

/** The stretches of the items the rows lay out, in order: [from, to) px among the items, and the
 *  share of it they take on the page. */
function* stretches({ offsets, drawn, share }: PageLayout): Generator<readonly [number, number, number]> {
  for (const [from, to, gap] of item_runs(drawn, offsets.length - 1))
    yield [offsets[from], offsets[to], gap ? share : 1];
}

/** Where `y` px among the items (from their top) is on the page, in px from the items' box's top;
 *  outside the items, as far outside. */
export function page_y(layout: PageLayout, y: number): number {
  if (layout.share === 1 || y <= 0) return y;
  let page = 0;
  for (const [from, to, share] of stretches(layout)) {
    if (y < to) return page + (y - from) * share;
    page += (to - from) * share;
  }
  return page + y - layout.offsets[layout.offsets.length - 1];
}

/** Where `y` px on the page (from the items' box's top) is among the items: `page_y` undone. */
export function items_y(layout: PageLayout, y: number): number {
  if (layout.share === 1 || y <= 0) return y;
  let page = 0;
  for (const [from, to, share] of stretches(layout)) {
    const room = (to - from) * share;
    if (y < page + room) return from + (y - page) / share;
    page += room;
  }
  return layout.offsets[layout.offsets.length - 1] + y - page;
}
