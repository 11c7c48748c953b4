import { type RefObject, useCallback, useLayoutEffect, useMemo, useRef } from "react";
import { flushSync } from "react-dom";
import { FIRST_CHARS, RESCALE_SHARE, SCROLLING_MS } from "../limits";
import type { Edit } from "./anchor";
import {
  drawing_left,
  type Estimate,
  fitted_scale,
  gap_share,
  type Heights,
  item_heights,
  item_offsets,
  item_window,
  type ItemWindow,
  window_rows,
  type WindowRow,
} from "./item_window";
import type { BlockPlace } from "./held_block";
import { scroller_of } from "./scroller";
import { useDrawing } from "./useDrawing";
import { useDrawingTurns } from "./useDrawingTurns";
import { useHeldPlace } from "./useHeldPlace";
import { type Jump, useJump } from "./useJump";
import { useMemberScroll } from "./useMemberScroll";
import { type SeenIn, useSeenIn } from "./useSeenIn";
import { useViewWatch } from "./useViewWatch";

export { GAP_MARK } from "./measure";

const NO_ITEM: readonly number[] = [];

const whole = (count: number): ItemWindow => ({ visible: [0, count], wanted: [0, count], kept: [0, count] });

const sorted = (drawn: ReadonlySet<number>) => [...drawn].sort((a, b) => a - b);

/** Whether the estimates are taken again, at the scale the measured items show: once they are off
 *  by more than `RESCALE_SHARE`, and not while the reader scrolls. */
function rescaled(known: Heights, scrolled_at: number): boolean {
  const fitted = fitted_scale(known);
  if (performance.now() - scrolled_at < SCROLLING_MS || Math.abs(fitted / known.scale - 1) <= RESCALE_SHARE)
    return false;
  known.scale = fitted;
  return true;
}

/** The items' height in all. */
const total = (heights: Float64Array) => heights.reduce((sum, height) => sum + height, 0);

/** A box laid out on the page (a folded part is not): it has something to measure, and the reader
 *  may be there. */
const laid_out = (element: HTMLElement) => {
  const rect = element.getBoundingClientRect();
  return rect.width !== 0 || rect.height !== 0;
};

export type WindowOptions = {
  /** Each item's length in characters: what drawing it costs, and its room until it is measured. */
  lengths: readonly number[];
  /** What each item is, compared by identity: a changed run of items keeps the heights of those it
   *  shares with the last, and the reader's place. The lengths themselves unless given. */
  keys?: readonly unknown[];
  /** What the last change of the items kept, in characters, where the caller knows it better than
   *  the keys show (a text whose units were cut anew). */
  edit?: Edit;
  estimate: Estimate;
  /** Only the items near the view are drawn; else all, in turns from the first. */
  windowed: boolean;
  /** Items drawn wherever they are. */
  kept?: readonly number[];
  /** Items not windowed are drawn in turns from the first (a text's units); else all at once. */
  in_turns?: boolean;
  /** An item's content holds the view itself when it changes (a text drawn in turns does): only what
   *  the window changes is made up for. */
  holds_itself?: boolean;
  /** Where a block drawn in an item begins in the text: the reader's block is held by its place in
   *  the text through a change of its drawing or of the width. Else by its text. */
  block_place?: BlockPlace;
};

export type ItemWindowState = {
  /** The items drawn and the gaps that hold the others' room, in order. */
  rows: WindowRow[];
  /** The items drawn, in order. */
  drawn: readonly number[];
  /** Items near the view are not drawn yet. */
  busy: boolean;
  /** Draws `item` (kept while the reader is taken to it), then runs `then` on its element. */
  go_to: (item: number, then: (element: HTMLElement) => void) => void;
  /** The items a changed run of items (`keys`, of these `lengths`) shows where the reader is. */
  seen_in: SeenIn;
};

/** Which items are drawn in `box`, whose children are the rows (each drawn item one element, each gap
 *  an element marked `GAP_MARK`): the first screen at once, then in turns that each hold the page
 *  for about `SLICE_BUDGET_MS`. Whatever changes above it (items drawn and measured, estimates taken
 *  again, the items themselves changed), the line the reader reads stays where it was on screen. */
export function useItemWindow(
  box: RefObject<HTMLElement | null>,
  {
    lengths,
    keys = lengths,
    edit,
    estimate,
    windowed,
    kept = NO_ITEM,
    in_turns = true,
    holds_itself = false,
    block_place,
  }: WindowOptions,
): ItemWindowState {
  const count = lengths.length;
  const turn_chars = windowed || in_turns ? FIRST_CHARS : Infinity;
  const held = useHeldPlace(keys, lengths, estimate, edit, block_place);
  const { sizes, screen, shown, spacing } = held;

  const window_at = useCallback(
    (heights: Float64Array, top: number, height: number) =>
      windowed ? item_window(item_offsets(heights), top, height) : whole(heights.length),
    [windowed],
  );
  const { current, setDrawing, redraw } = useDrawing({ keys, lengths, kept, turn_chars, held, window_at });

  const view = useRef<ItemWindow>(whole(count));
  const jump = useRef<Jump | null>(null);
  const scrolled_at = useRef(-Infinity);
  const drawn_now = useRef(current.drawn);
  drawn_now.current = current.drawn;
  const kept_now = useRef(kept);
  kept_now.current = kept;
  // The member moves the screen: the browser does, over frames, and the window neither writes a
  // position nor draws (the items drawn would change the height the browser is scrolling through).
  const moving = useRef(false);
  const paused = useCallback(() => jump.current !== null || moving.current, []);

  // Where the screen is among the items, the window near it, and the reader's place.
  const look = useCallback(() => {
    const element = box.current;
    const heights = shown.current;
    if (!element || !heights || count < 2) return;
    held.look(element, scroller_of(element));
    view.current = window_at(heights, screen.current.at, screen.current.height);
  }, [box, count, held, screen, shown, window_at]);

  const turns = { keys, lengths, turn_chars, sizes, view, kept: kept_now, scrolled_at, paused, setDrawing };
  const { take_turn, timed } = useDrawingTurns(turns);
  const { go_to, land } = useJump({ keys, count, jump, setDrawing, look, take_turn });
  const drawn_list = useMemo(() => sorted(current.drawn), [current.drawn]);

  // The drawn items measured and the reader's place held; true when the estimates were taken again,
  // or the items' height calls for another share of it in the gaps, so that the items are to be drawn
  // again before the screen is painted, the gaps at their new heights.
  const hold = useCallback(
    (element: HTMLElement, scroller: HTMLElement, drawn: readonly number[]) => {
      const settling = jump.current?.settling ?? false;
      held.hold(element, scroller, { drawn, holds_itself, settling, moving: moving.current });
      const again = rescaled(sizes.current, scrolled_at.current);
      const share = held.share.current;
      return again || (windowed && gap_share(total(item_heights(sizes.current)), share) !== share);
    },
    [held, holds_itself, moving, sizes, windowed],
  );

  // After each change: the drawn items measured, the reader's place held, then the next turn.
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const scroller = count > 1 && laid_out(element) ? scroller_of(element) : null;
    if (scroller && hold(element, scroller, drawn_list)) {
      redraw();
      return;
    }
    view.current = window_at(item_heights(sizes.current), screen.current.at, screen.current.height);
    timed(current);
    if (land({ element, scroller, current, drawn_list })) return;
    if (current.busy || drawing_left(current.drawn, view.current, kept)) take_turn();
  });

  // A size changed outside a render (the window's width, say) moves the lines in the drawn items: the
  // place is held as after a render, not taken anew where the lines have gone. Estimates taken again
  // are drawn at once: until the gaps are at their new heights the page is not what the heights say,
  // and what is heard meanwhile (the box's own change of size, the next frame) would hold the place
  // against the old gaps and draw the items where that puts the reader, far from their block.
  const resized = useCallback(() => {
    const element = box.current;
    if (jump.current || !element || count < 2 || !laid_out(element)) return;
    if (hold(element, scroller_of(element), sorted(drawn_now.current))) flushSync(redraw);
  }, [box, count, hold, redraw]);
  // A scroll told of before the box's new width is (the browser built the scroller anew with the
  // layout) is held as that change of size.
  const moved = useCallback(
    (scrolled: boolean) => {
      if (scrolled) scrolled_at.current = performance.now();
      if (jump.current) return;
      const element = box.current;
      if (scrolled && element && held.relaid_since(element)) resized();
      else look();
    },
    [box, held, look, resized],
  );
  const framed = useCallback(() => {
    look();
    if (drawing_left(drawn_now.current, view.current, kept_now.current)) take_turn();
  }, [look, take_turn]);
  useViewWatch(box, count > 1, { moved, resized, framed, paused });
  // Once the member's move has ended, the window draws where it came to rest.
  useMemberScroll(box, count > 1, { moving, rested: framed });

  const seen_in = useSeenIn(held);
  // The gaps' share of their room, taken where the rows are drawn: what the page holds.
  const offsets = item_offsets(item_heights(sizes.current));
  held.share.current = windowed ? gap_share(offsets[count], held.share.current) : 1;
  const rows = window_rows(drawn_list, offsets, spacing.current, held.share.current);
  // Items drawn whole show those drawn so far and nothing after them.
  if (!windowed && rows.length > 0 && "gap" in rows[rows.length - 1]) rows.pop();
  return { rows, drawn: drawn_list, busy: current.busy, go_to, seen_in };
}
