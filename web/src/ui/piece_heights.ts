/** A piece of text, or the room one takes, known by its length. */
export type Sized = { readonly length: number };

/** The height of a character of text until the first pieces drawn have been measured. */
const FIRST_HEIGHT_PER_CHAR = 0.8;

/** The pieces' last known heights: measured once drawn, estimated from their length before. */
export type Heights = { pieces: readonly Sized[]; heights: number[]; measured: boolean[]; estimated: boolean };

export function first_heights(pieces: readonly Sized[]): Heights {
  return {
    pieces,
    heights: pieces.map((piece) => piece.length * FIRST_HEIGHT_PER_CHAR),
    measured: pieces.map(() => false),
    estimated: false,
  };
}

/** The drawn pieces whose box in `body` (whose children are the pieces) is not the height known. */
export function changed_heights(known: Heights, body: HTMLElement, drawn: ReadonlySet<number>): Map<number, number> {
  const changed = new Map<number, number>();
  for (const piece of drawn) {
    const box = body.children[piece];
    if (!box) continue;
    const height = box.getBoundingClientRect().height;
    if (height !== known.heights[piece]) changed.set(piece, height);
  }
  return changed;
}

/** Takes the `changed` heights as known and the drawn pieces as measured. */
export function take_measured(known: Heights, drawn: ReadonlySet<number>, changed: ReadonlyMap<number, number>): void {
  for (const [piece, height] of changed) known.heights[piece] = height;
  for (const piece of drawn) known.measured[piece] = true;
}

/** Estimates the pieces not drawn from the first ones measured, once: an estimate that changed later
 *  would move what the reader sees. True when the estimates changed. */
export function estimate_undrawn(
  known: Heights,
  drawn: ReadonlySet<number>,
  changed: ReadonlyMap<number, number>,
): boolean {
  if (known.estimated || changed.size === 0) return false;
  known.estimated = true;
  let chars = 0;
  let height = 0;
  for (const [piece, measured] of changed) {
    chars += known.pieces[piece].length;
    height += measured;
  }
  if (height <= 0 || drawn.size >= known.pieces.length) return false;
  const per_char = height / chars;
  known.pieces.forEach((piece, index) => {
    if (!drawn.has(index)) known.heights[index] = piece.length * per_char;
  });
  return true;
}
