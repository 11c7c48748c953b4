import type { ReactNode } from "react";

/** Drawings kept per text: the pieces a reader scrolls back to are not read again. */
const KEPT_DRAWINGS = 64;

/** Draws piece `index` of `pieces` with `draw`, keeping the drawings of the pieces drawn last. */
export function piece_drawings(
  pieces: readonly string[],
  draw: (piece: string) => ReactNode,
): (index: number) => ReactNode {
  const kept = new Map<number, ReactNode>();
  return (index) => {
    const drawing = kept.has(index) ? kept.get(index) : draw(pieces[index]);
    // Kept in the order of their last use: the one used longest ago goes first.
    kept.delete(index);
    kept.set(index, drawing);
    if (kept.size > KEPT_DRAWINGS) kept.delete(kept.keys().next().value as number);
    return drawing;
  };
}
