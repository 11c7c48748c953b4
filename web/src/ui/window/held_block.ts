import { GAP_MARK } from "./measure";

// Within an item, the line held is found again by the block it falls in: an item cut anew (a text
// read again, its units cut at other places) or drawn anew (a reading corrected) holds the same
// place in the text, at another distance from its top. Where the items tell where their blocks begin
// in the text, a block is found again by that place; else by the beginning of its text.

/** Where a drawn block begins in the text the items are drawn from; null where it does not tell. */
export type BlockPlace = (block: Element) => number | null;

/** The block the held line falls in: the beginning of its text, where it begins in the text (null
 *  where the items do not tell), and how far into it (px) the line is. */
export type HeldBlock = { text: string; at: number | null; into: number };

/** Characters of a block's text compared: enough to tell paragraphs apart. */
const TEXT_COMPARED = 200;

const text_of = (block: Element) => (block.textContent ?? "").slice(0, TEXT_COMPARED);

// A block of no height (a unit's unseen seam) holds no line.
const seen = (rect: DOMRect) => rect.height > 0;

const no_place: BlockPlace = () => null;

/** The block of the drawn rows of `box` that the line at `y` (in the window) falls in, or, where it
 *  falls in the space between two blocks, the block after it (`into` below 0), if any. A block with
 *  no text (a rule, a lone image) is none: nothing would tell it from the other such blocks. */
export function block_at(box: HTMLElement, y: number, place_of: BlockPlace = no_place): HeldBlock | null {
  for (const row of box.children) {
    const rect = row.getBoundingClientRect();
    if (rect.bottom <= y) continue;
    if (rect.top > y || row.hasAttribute(GAP_MARK)) return null;
    for (const block of row.children) {
      const own = block.getBoundingClientRect();
      if (own.bottom <= y || !seen(own)) continue;
      const text = text_of(block);
      return text.trim() === "" ? null : { text, at: place_of(block), into: y - own.top };
    }
    return null;
  }
  return null;
}

/** The drawn block that holds place `at` of the text: the last that begins at or before it, among
 *  drawn rows with no gap between it and the next block's beginning after `at` (or the text's end);
 *  null where none is drawn. */
function block_holding(box: HTMLElement, at: number, place_of: BlockPlace): Element | null {
  let holding: Element | null = null;
  for (const row of box.children) {
    if (row.hasAttribute(GAP_MARK)) {
      // The place may be in the items the gap holds.
      holding = null;
      continue;
    }
    for (const block of row.children) {
      if (!seen(block.getBoundingClientRect())) continue;
      const begins = place_of(block);
      if (begins === null) continue;
      if (begins > at) return holding;
      holding = block;
    }
  }
  return holding;
}

/** How far the screen must scroll so that the drawn block of `held` is as far above the line at `y`
 *  (in the window) as it was: the block holding its place in the text, where it has one, else the
 *  one of its text nearest the line; 0 when none is drawn. */
export function block_moved(box: HTMLElement, held: HeldBlock, y: number, place_of: BlockPlace = no_place): number {
  const holding = held.at === null ? null : block_holding(box, held.at, place_of);
  if (holding) return holding.getBoundingClientRect().top + held.into - y;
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
