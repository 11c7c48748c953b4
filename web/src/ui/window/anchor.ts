import type { HeldBlock } from "./held_block";
import { first_below, type Heights, items_y, new_heights, type PageLayout, page_y } from "./item_window";

// The reader's place among a run of items whose heights or items change: the line held (the
// screen's top, or the pointer resting on the page after the items) is the same item and the same
// distance into it before and after, found again through the items kept (by key) or, among items
// new to it, through the characters the change kept; the block it falls in is held by its place in
// the text, moved by the change.

/** Where the held line is: the item it falls in (the number of items when below them all), how far
 *  into it (px), the character there and the one the item starts at, counted from the items' start
 *  (within an item, by its share of the item's height), and the line's distance below the screen's
 *  top. */
export type Place = { item: number; into: number; at: number; start: number; line: number; block?: HeldBlock | null };

/** What a change of the items kept, in characters: the first `head` and the last `tail` are as they
 *  were. */
export type Edit = { head: number; tail: number };

/** Where the held line goes among changed items: `into` px and `share` of the item's height into
 *  `item`, `line` px below the screen's top; then to the same place in its `block`, once drawn. */
export type Restore = { item: number; into: number; share: number; line: number; block?: HeldBlock | null };

const sum = (lengths: readonly number[], from = 0, to = lengths.length) => {
  let total = 0;
  for (let item = from; item < to; item += 1) total += lengths[item];
  return total;
};

export function place_of(heights: Heights, offsets: ArrayLike<number>, y: number, line: number): Place {
  const { lengths } = heights;
  const item = first_below(offsets, y);
  const into = y - offsets[item];
  const height = item < lengths.length ? offsets[item + 1] - offsets[item] : 0;
  const share = height > 0 ? Math.min(Math.max(into / height, 0), 1) : 0;
  const start = sum(lengths, 0, item);
  return { item, into, at: start + share * (lengths[item] ?? 0), start, line };
}

/** For each of `next` items, the one of `last` it is (-1: none): the run the two share from their
 *  start and the run they share up to their end, items compared by their keys. A text that grows
 *  keeps all but its end; one whose early section changed keeps what comes after it. */
export function same_items(last: readonly unknown[], next: readonly unknown[]): Int32Array {
  const found = new Int32Array(next.length).fill(-1);
  let head = 0;
  while (head < last.length && head < next.length && last[head] === next[head]) {
    found[head] = head;
    head += 1;
  }
  for (let tail = 1; tail <= Math.min(last.length, next.length) - head; tail += 1) {
    if (last[last.length - tail] !== next[next.length - tail]) break;
    found[next.length - tail] = last.length - tail;
  }
  return found;
}

/** The edit the items kept show: the characters of the run kept from the start and of the run kept
 *  up to the end. */
export function kept_edit(lengths: readonly number[], same: Int32Array): Edit {
  let head = 0;
  while (head < same.length && same[head] === head) head += 1;
  let tail = same.length;
  while (tail > head && same[tail - 1] >= 0) tail -= 1;
  return { head: sum(lengths, 0, head), tail: sum(lengths, tail) };
}

/** The edit that turned `last` into `next`: their common beginning and their common end. Compared a
 *  stretch at a time, so that a long text costs the engine's own comparison, not a walk. */
export function text_edit(last: string, next: string): Edit {
  const STRETCH = 4_096;
  if (last === next) return { head: last.length, tail: 0 };
  const most = Math.min(last.length, next.length);
  let head = 0;
  while (head + STRETCH <= most && last.slice(head, head + STRETCH) === next.slice(head, head + STRETCH))
    head += STRETCH;
  while (head < most && last.charCodeAt(head) === next.charCodeAt(head)) head += 1;
  const room = most - head;
  let tail = 0;
  const ends_same = (from: number, to: number) =>
    last.slice(last.length - to, last.length - from) === next.slice(next.length - to, next.length - from);
  while (tail + STRETCH <= room && ends_same(tail, tail + STRETCH)) tail += STRETCH;
  while (tail < room && last.charCodeAt(last.length - 1 - tail) === next.charCodeAt(next.length - 1 - tail)) tail += 1;
  return { head, tail };
}

/** Where character `at` of the last items (`last_total` characters) is among the next: before the
 *  edit where it was, after it as far from the end, inside it as far from the start, within it. */
export function moved_char(at: number, last_total: number, next_total: number, { head, tail }: Edit): number {
  if (at <= head) return at;
  const from_end = last_total - at;
  if (from_end <= tail) return next_total - from_end;
  return Math.max(Math.min(at, next_total - tail), head);
}

/** Where the held line of `place` goes among changed items (`same`, from `same_items`; of these
 *  `lengths`): into the same item, the same px, where it stays or starts where it started; else to
 *  the character the edit moved it to, by its share of the item that holds it; below all items, as
 *  far below them. */
export function restored(place: Place, ...change: Change): Restore {
  return { ...restored_item(place, ...change), block: moved_block(place.block, ...change) };
}

type Change = [last_lengths: readonly number[], lengths: readonly number[], same: Int32Array, edit: Edit];

/** The held block among the changed items: where it begins in the text, moved by the edit. */
function moved_block(block: HeldBlock | null | undefined, ...[last_lengths, lengths, , edit]: Change) {
  if (!block || block.at === null) return block;
  return { ...block, at: moved_char(block.at, sum(last_lengths), sum(lengths), edit) };
}

function restored_item(
  place: Place,
  last_lengths: readonly number[],
  lengths: readonly number[],
  same: Int32Array,
  edit: Edit,
): Omit<Restore, "block"> {
  const kept = same.indexOf(place.item);
  if (kept >= 0) return { item: kept, into: place.into, share: 0, line: place.line };
  const last_total = sum(last_lengths);
  const total = sum(lengths);
  if (place.item >= last_lengths.length) return { item: lengths.length, into: place.into, share: 0, line: place.line };
  const at = moved_char(place.at, last_total, total, edit);
  const starts_at = moved_char(place.start, last_total, total, edit);
  let start = 0;
  for (let item = 0; item < lengths.length; item += 1) {
    if (start + lengths[item] > at) {
      // An item that starts where the reader's did (one changed in view) is held by the same px.
      if (start === starts_at) return { item, into: place.into, share: 0, line: place.line };
      return { item, into: 0, share: lengths[item] > 0 ? (at - start) / lengths[item] : 0, line: place.line };
    }
    start += lengths[item];
  }
  return { item: lengths.length, into: 0, share: 0, line: place.line };
}

/** Where the held line of `place` goes among the same items laid out anew (at another width, every
 *  line moved): as far into its item by share of the item's height as it was among the heights
 *  `before`; below all items, as far below them. */
export function relaid(place: Place, before: ArrayLike<number>): Restore {
  const height = before[place.item] ?? 0;
  const share = height > 0 ? Math.min(Math.max(place.into / height, 0), 1) : 0;
  return { item: place.item, into: height > 0 ? 0 : place.into, share, line: place.line, block: place.block };
}

/** Where the held line of `back` is among items of these `heights` (starting at `offsets`), in px from
 *  the items' top. */
export const restored_at = (back: Restore, heights: ArrayLike<number>, offsets: ArrayLike<number>) =>
  offsets[back.item] + back.into + back.share * (heights[back.item] ?? 0);

/** The heights of the items `next` (of these `lengths`) once the items changed: an item that is one
 *  of the last items (`same`, from `same_items`) keeps its measured height, the others are estimated
 *  at the last scale. */
export function carried_heights(last: Heights, lengths: readonly number[], same: Int32Array): Heights {
  const next = new_heights(lengths, last.estimate);
  next.scale = last.scale;
  same.forEach((was, item) => {
    if (was >= 0) next.measured[item] = last.measured[was];
  });
  return next;
}

/** How far the screen must scroll so that the held line at `y` (on the page) stays where it was when
 *  the same items, laid out `before`, are laid out `after`: as far as the item it falls in moved on
 *  the page (at their own heights, the change of every item above it). */
export function correction(before: PageLayout, after: PageLayout, y: number): number {
  const anchor = first_below(before.offsets, items_y(before, y));
  return page_y(after, after.offsets[anchor]) - page_y(before, before.offsets[anchor]);
}
