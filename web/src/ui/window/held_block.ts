import { GAP_MARK } from "./measure";

// Within an item, the line held is found again by the block it falls in: an item cut anew (a text
// read again, its units cut at other places) holds the same blocks, at other distances from its top.

/** The block the held line falls in: the beginning of its text, and how far into it (px) the line is. */
export type HeldBlock = { text: string; into: number };

/** Characters of a block's text compared: enough to tell paragraphs apart. */
const TEXT_COMPARED = 200;

const text_of = (block: Element) => (block.textContent ?? "").slice(0, TEXT_COMPARED);

// A block of no height (a unit's unseen seam) holds no line.
const seen = (rect: DOMRect) => rect.height > 0;

/** The block of the drawn rows of `box` that the line at `y` (in the window) falls in, or, where it
 *  falls in the space between two blocks, the block after it (`into` below 0), if any. A block with
 *  no text (a rule, a lone image) is none: nothing would tell it from the other such blocks. */
export function block_at(box: HTMLElement, y: number): HeldBlock | null {
  for (const row of box.children) {
    const rect = row.getBoundingClientRect();
    if (rect.bottom <= y) continue;
    if (rect.top > y || row.hasAttribute(GAP_MARK)) return null;
    for (const block of row.children) {
      const own = block.getBoundingClientRect();
      if (own.bottom <= y || !seen(own)) continue;
      const text = text_of(block);
      return text.trim() === "" ? null : { text, into: y - own.top };
    }
    return null;
  }
  return null;
}

/** How far the screen must scroll so that the drawn block of `held`'s text nearest the line at `y`
 *  (in the window) is as far above the line as it was: 0 when none is drawn. */
export function block_moved(box: HTMLElement, held: HeldBlock, y: number): number {
  let nearest: number | null = null;
  for (const row of box.children) {
    if (row.hasAttribute(GAP_MARK)) continue;
    for (const block of row.children) {
      const own = block.getBoundingClientRect();
      if (!seen(own) || text_of(block) !== held.text) continue;
      const moved = own.top + held.into - y;
      if (nearest === null || Math.abs(moved) < Math.abs(nearest)) nearest = moved;
    }
  }
  return nearest ?? 0;
}
