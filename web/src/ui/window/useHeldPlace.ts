import { useRef } from "react";
import {
  carried_heights,
  correction,
  type Edit,
  kept_edit,
  place_of,
  type Place,
  relaid,
  type Restore,
  restored,
  restored_at,
  same_items,
} from "./anchor";
import {
  type Estimate,
  type Heights,
  item_heights,
  item_offsets,
  items_y,
  new_heights,
  type PageLayout,
  page_y,
} from "./item_window";
import { block_at, block_moved, type BlockPlace, type HeldBlock } from "./held_block";
import { measure } from "./measure";
import { held_line, view_of } from "./scroller";

/** The screen's top and height, in px from the top of the items' box, and where its top is among the
 *  items (px from their top, as their heights place it: elsewhere than on the page where the gaps
 *  take a share of their room). */
export type Screen = { top: number; height: number; at: number };

export type HeldPlace = {
  /** The items the heights are of. */
  keys: { current: readonly unknown[] };
  /** The items' heights: measured, else estimated. */
  sizes: { current: Heights };
  /** Where the reader is, at the last look. */
  place: { current: Place | null };
  /** Where the reader goes once changed items are drawn. */
  restore: { current: Restore | null };
  /** For each item, the last one it is (-1: new), once the items changed. */
  carried: { current: Int32Array | null };
  /** The screen, at the last look. */
  screen: { current: Screen };
  /** The heights on the page at the last look. */
  shown: { current: Float64Array | null };
  /** The share of their room the gaps take on the page (`gap_share`), as the rows are drawn. */
  share: { current: number };
  /** The space the list puts between two items. */
  spacing: { current: number };
  /** Takes the reader's place on the page as it is now. */
  look: (element: HTMLElement, scroller: HTMLElement) => void;
  /** Whether the items' box is laid out at another width than when the place was taken: every line
   *  in it moved, and a scroll that came with that is the layout's, not the reader's. */
  relaid_since: (element: HTMLElement) => boolean;
  /** Measures the drawn items and moves the screen so that the held line stays where it was:
   *  brought back to its place among changed items, or made up for heights changed above it. Items
   *  that `hold themselves` keep the view as their content changes; while `settling`, a jump moves
   *  it; after a scroll the browser has not yet told of, or while the member moves the screen, it
   *  stays where the scroll takes it, but for one that came as the box was laid out anew. */
  hold: (element: HTMLElement, scroller: HTMLElement, now: Holding) => void;
};

/** What is drawn as the place is held: the items drawn, in order, whether they hold the view
 *  themselves, whether a jump is settling, and whether the member is moving the screen (the browser
 *  moves it then, over frames: a position written meanwhile would stop it there). */
export type Holding = { drawn: readonly number[]; holds_itself: boolean; settling: boolean; moving: boolean };

/** The items' heights and the reader's place among them, carried over when the items change
 *  (`keys`, of these `lengths`; `edit`: what the change kept, when the caller knows it better than
 *  the keys do); `block_place` tells where a drawn block begins in the text, where the items know. */
export function useHeldPlace(
  keys: readonly unknown[],
  lengths: readonly number[],
  estimate: Estimate,
  edit: Edit | undefined,
  block_place?: BlockPlace,
): HeldPlace {
  const placed = useRef(block_place);
  placed.current = block_place;
  const sizes = useRef<Heights>(new_heights(lengths, estimate));
  const sizes_of = useRef<readonly unknown[]>(keys);
  const place = useRef<Place | null>(null);
  const restore = useRef<Restore | null>(null);
  const carried = useRef<Int32Array | null>(null);
  const screen = useRef<Screen>({ top: 0, height: window.innerHeight, at: 0 });
  const shown = useRef<Float64Array | null>(null);
  const share = useRef(1);
  // The items drawn at the last look, in order, and the gaps' share then: how the page was laid out.
  // An item that holds the view itself is not made up for.
  const seen = useRef<readonly number[]>([]);
  const seen_share = useRef(1);
  const laid = (heights: ArrayLike<number>, drawn: readonly number[], taken: number): PageLayout => ({
    offsets: item_offsets(heights),
    drawn,
    share: taken,
  });
  const spacing = useRef(0);

  if (sizes_of.current !== keys) {
    const same = same_items(sizes_of.current, keys);
    const last_lengths = sizes.current.lengths;
    sizes.current = carried_heights(sizes.current, lengths, same);
    restore.current = place.current
      ? restored(place.current, last_lengths, lengths, same, edit ?? kept_edit(lengths, same))
      : null;
    carried.current = same;
    sizes_of.current = keys;
  }

  // The screen's top where it was meant to be, when a scroll only rounded that to the device's
  // pixels: the place is taken and changes are made up for from there, so that the roundings of many
  // changes do not add up. No one scrolls by less than a pixel.
  const meant_top = (top: number) => (Math.abs(top - screen.current.top) < 1 ? screen.current.top : top);

  // Where the scroller stood when the place was last taken. The browser tells of a scroll only at
  // the next frame: one the page itself made (a script, a jump) can come before a hold that way.
  const taken_at = useRef(0);
  // The box's width then (0: not laid out).
  const taken_width = useRef(0);

  const take_place = (element: HTMLElement, scroller: HTMLElement, view: Omit<Screen, "at">, layout: PageLayout) => {
    const line = held_line(element, scroller, view);
    const box = element.getBoundingClientRect();
    taken_at.current = scroller.scrollTop;
    taken_width.current = box.width;
    screen.current = { ...view, at: items_y(layout, view.top) };
    const at = place_of(sizes.current, layout.offsets, items_y(layout, view.top + line), line);
    at.block = block_at(element, box.top + view.top + line, placed.current);
    place.current = at;
  };
  const relaid_since = (element: HTMLElement) =>
    taken_width.current > 0 && element.getBoundingClientRect().width !== taken_width.current;

  const held = useRef<HeldPlace | null>(null);
  held.current ??= {
    keys: sizes_of,
    sizes,
    place,
    restore,
    carried,
    screen,
    shown,
    share,
    spacing,
    look(element, scroller) {
      const heights = shown.current;
      if (!heights) return;
      const view = view_of(element, scroller);
      const layout = laid(heights, seen.current, seen_share.current);
      take_place(element, scroller, { top: meant_top(view.top), height: view.height }, layout);
    },
    relaid_since,
    hold(element, scroller, { drawn, holds_itself, settling, moving }) {
      const known = sizes.current;
      const view = view_of(element, scroller);
      // Items above the screen that came out shorter can leave it past the items' new end, where
      // the browser has pulled it back before this runs: the change is made up for from where it was.
      const pulled_back = scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1;
      const from = pulled_back ? Math.max(view.top, screen.current.top) : meant_top(view.top);
      // A scroll not yet told of took the reader to a place never shown them, and one under way takes
      // them on: it is theirs, and the place last taken, with its block, is no longer where they are.
      const scrolled = scroller.scrollTop - taken_at.current;
      // The box laid out anew can also be built anew, its scroller's position lost with it (WebKit,
      // when the page's frame changes layout at a narrow width): the place taken before is brought
      // back, unless the member is moving the screen.
      const laid_anew = !moving && Math.abs(scrolled) >= 1 && relaid_since(element);
      const unheard = !laid_anew && (moving || scrolled >= 1 || (scrolled <= -1 && !pulled_back));
      spacing.current = measure(element, drawn, known.measured, spacing.current);
      const heights = item_heights(known);
      const layout = laid(heights, drawn, share.current);
      // After a scroll not told of, or during one, nothing is brought back or made up for.
      const taken = laid_anew && place.current && shown.current ? relaid(place.current, shown.current) : null;
      const back = unheard ? null : (restore.current ?? taken);
      const before = unheard ? null : shown.current;
      restore.current = null;
      let moved = 0;
      // The block the held line falls in, and the line.
      let held_in: { block: HeldBlock; line: number } | null = null;
      if (back) {
        const at = page_y(layout, restored_at(back, heights, layout.offsets));
        moved = at - (view.top + back.line);
        // Among items cut anew, the share of an item is near the line; its block is on it.
        if (back.block) held_in = { block: back.block, line: back.line };
      } else if (before && before.length === heights.length && !settling) {
        const was = new Set(seen.current);
        if (holds_itself) for (const item of drawn) if (was.has(item)) before[item] = heights[item];
        const line = place.current?.line ?? 0;
        moved = from - view.top + correction(laid(before, seen.current, seen_share.current), layout, from + line);
        // The item the line falls in can change above it too (a unit drawn again once the one before
        // it is, with the space between them): its block is held, unless it holds the view itself.
        const block = place.current?.block;
        if (block && !holds_itself) held_in = { block, line };
      }
      if (moved !== 0) {
        scroller.scrollTop += moved;
        view.top += moved;
      }
      const to_block = held_in
        ? block_moved(
            element,
            held_in.block,
            element.getBoundingClientRect().top + view.top + held_in.line,
            placed.current,
          )
        : 0;
      if (to_block !== 0) {
        scroller.scrollTop += to_block;
        view.top += to_block;
      }
      shown.current = heights;
      seen.current = drawn;
      seen_share.current = share.current;
      take_place(element, scroller, view, layout);
    },
  };
  return held.current;
}
