// Which pieces of a long text are drawn: those near what the reader sees. Every piece keeps its
// place as a box of its last known height, so positions come from the heights alone.

/** A run of pieces [from, to). */
export type PieceRange = readonly [number, number];

/** What the reader sees and what is kept near it. */
export type PieceWindow = {
  /** The pieces on screen. */
  visible: PieceRange;
  /** The pieces to draw: those on screen and up to `WANTED_SCREENS` screens either side. */
  wanted: PieceRange;
  /** Drawn pieces outside this run are let go: a wider margin, so a small scroll back lets go of
   *  nothing it has just drawn. */
  kept: PieceRange;
};

const WANTED_SCREENS = 1.5;
const KEPT_SCREENS = 3;

/** Where each piece starts; the last entry is where the text ends. */
export function piece_offsets(heights: readonly number[]): number[] {
  const offsets = [0];
  for (const height of heights) offsets.push(offsets[offsets.length - 1] + height);
  return offsets;
}

// The first piece that ends below `y` (the number of pieces if none does).
function first_ending_below(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1] > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

/** The pieces that reach into [top, bottom), from the pieces' offsets (`piece_offsets`). */
export function pieces_between(offsets: readonly number[], top: number, bottom: number): PieceRange {
  const from = first_ending_below(offsets, top);
  let to = from;
  while (to < offsets.length - 1 && offsets[to] < bottom) to += 1;
  return [from, Math.max(to, from)];
}

/** The window of a reader whose screen shows [top, top + height) of the text. */
export function piece_window(offsets: readonly number[], top: number, height: number): PieceWindow {
  return {
    visible: pieces_between(offsets, top, top + height),
    wanted: pieces_between(offsets, top - WANTED_SCREENS * height, top + (1 + WANTED_SCREENS) * height),
    kept: pieces_between(offsets, top - KEPT_SCREENS * height, top + (1 + KEPT_SCREENS) * height),
  };
}

/** The pieces to draw next, most wanted first: those on screen, then those below it, then those
 *  above it nearest first. */
export function wanted_order(window: PieceWindow): number[] {
  const [top, bottom] = window.visible;
  const [from, to] = window.wanted;
  const order: number[] = [];
  for (let piece = top; piece < bottom; piece += 1) order.push(piece);
  for (let piece = Math.max(bottom, from); piece < to; piece += 1) order.push(piece);
  for (let piece = Math.min(top, to) - 1; piece >= from; piece -= 1) order.push(piece);
  return order;
}

const within = (range: PieceRange, piece: number) => piece >= range[0] && piece < range[1];

/** The pieces drawn after one turn: those drawn and still kept, and the next wanted ones up to
 *  `chars` characters (at least one), leaving out those `held` back for now. Gives `drawn` itself
 *  when nothing changes. */
export function next_drawn(
  drawn: ReadonlySet<number>,
  window: PieceWindow,
  sizes: readonly number[],
  chars: number,
  held: (piece: number) => boolean = () => false,
): ReadonlySet<number> {
  const next = new Set([...drawn].filter((piece) => within(window.kept, piece)));
  let taken = 0;
  for (const piece of wanted_order(window)) {
    if (next.has(piece) || held(piece)) continue;
    if (taken > 0 && taken + sizes[piece] > chars) break;
    next.add(piece);
    taken += sizes[piece];
  }
  const same = next.size === drawn.size && [...next].every((piece) => drawn.has(piece));
  return same ? drawn : next;
}

/** Whether a turn would change what is drawn. */
export function drawing_left(drawn: ReadonlySet<number>, window: PieceWindow): boolean {
  return (
    wanted_order(window).some((piece) => !drawn.has(piece)) || [...drawn].some((piece) => !within(window.kept, piece))
  );
}

/** How far the text must scroll so that what the reader sees stays where it was, once the pieces
 *  in `changed` took their new heights: the change of every piece that ends above the screen's
 *  top. `offsets` are those before the change, `top` the screen's top in the text. */
export function scroll_correction(
  offsets: readonly number[],
  top: number,
  changed: ReadonlyMap<number, number>,
): number {
  const first_seen = first_ending_below(offsets, top);
  let correction = 0;
  for (const [piece, height] of changed) {
    if (piece < first_seen) correction += height - (offsets[piece + 1] - offsets[piece]);
  }
  return correction;
}
