import { type RefObject, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import {
  FIRST_CHARS,
  FIRST_CHARS_PER_MS,
  LONGEST_JUMP_MS,
  MOST_TURN_CHARS,
  RESCALE_SHARE,
  SCROLLING_MS,
  SLICE_BUDGET_MS,
  STILL_FRAMES,
} from "../limits";
import { carried_heights, type Edit, kept_edit, restored, same_items } from "./anchor";
import {
  drawing_left,
  type Estimate,
  fitted_scale,
  type Heights,
  item_heights,
  item_offsets,
  item_window,
  items_between,
  type ItemRange,
  type ItemWindow,
  next_drawn,
  window_rows,
  type WindowRow,
} from "./item_window";
import { drawn_elements } from "./measure";
import { scroller_of } from "./scroller";
import { useHeldPlace } from "./useHeldPlace";
import { useViewWatch } from "./useViewWatch";

export { GAP_MARK } from "./measure";

const NO_ITEM: readonly number[] = [];

type Drawing = {
  /** The items this drawing is of. */
  keys: readonly unknown[];
  drawn: ReadonlySet<number>;
  /** Items near the reader not drawn yet. */
  busy: boolean;
  /** The last turn, to measure the drawing speed. */
  started: number;
  chars: number;
};

type Jump = { item: number; then: (element: HTMLElement) => void; settling: boolean };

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

/** Waits until a jump has moved `scroller` to its end (still for `STILL_FRAMES` frames, or
 *  `LONGEST_JUMP_MS` at most), each frame's request in `frame`, then runs `done`. */
function settle(scroller: HTMLElement, frame: { current: number }, done: () => void) {
  const started = performance.now();
  let last = scroller.scrollTop;
  let still = 0;
  const watch = () => {
    still = scroller.scrollTop === last ? still + 1 : 0;
    last = scroller.scrollTop;
    if (still < STILL_FRAMES && performance.now() - started < LONGEST_JUMP_MS) {
      frame.current = requestAnimationFrame(watch);
      return;
    }
    done();
  };
  frame.current = requestAnimationFrame(watch);
}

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
  seen_in: (keys: readonly unknown[], lengths: readonly number[], edit?: Edit) => ItemRange;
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
  }: WindowOptions,
): ItemWindowState {
  const count = lengths.length;
  const turn_chars = windowed || in_turns ? FIRST_CHARS : Infinity;
  const held = useHeldPlace(keys, lengths, estimate, edit);
  const { sizes, place, restore, carried, screen, shown, spacing } = held;

  const window_at = useCallback(
    (heights: Float64Array, top: number, height: number) =>
      windowed ? item_window(item_offsets(heights), top, height) : whole(heights.length),
    [windowed],
  );

  const [drawing, setDrawing] = useState<Drawing>(() => {
    const view = window_at(item_heights(sizes.current), 0, screen.current.height);
    const drawn = next_drawn(new Set(), view, lengths, turn_chars, undefined, kept);
    return { keys, drawn, busy: drawing_left(drawn, view, kept), started: 0, chars: 0 };
  });
  let current = drawing;
  if (drawing.keys !== keys) {
    // The items this drawing shares with the last stay drawn, and those where the reader will be.
    const drawn = new Set<number>();
    carried.current?.forEach((was, item) => {
      if (was >= 0 && drawing.drawn.has(was)) drawn.add(item);
    });
    const heights = item_heights(sizes.current);
    const back = restore.current;
    const top = back ? item_offsets(heights)[back.item] + back.into + back.share * (heights[back.item] ?? 0) : 0;
    const view = window_at(heights, top - (back?.line ?? 0), screen.current.height);
    const next = next_drawn(drawn, view, lengths, turn_chars, undefined, kept);
    current = { keys, drawn: next, busy: drawing_left(next, view, kept), started: 0, chars: 0 };
    setDrawing(current);
  }

  const view = useRef<ItemWindow>(whole(count));
  const speed = useRef(FIRST_CHARS_PER_MS);
  const jump = useRef<Jump | null>(null);
  const turn = useRef(0);
  const after_scrolling = useRef(0);
  const frame = useRef(0);
  const scrolled_at = useRef(-Infinity);
  const drawn_now = useRef(current.drawn);
  drawn_now.current = current.drawn;
  const kept_now = useRef(kept);
  kept_now.current = kept;

  // Where the screen is among the items, the window near it, and the reader's place.
  const look = useCallback(() => {
    const element = box.current;
    const heights = shown.current;
    if (!element || !heights || count < 2) return;
    held.look(element, scroller_of(element));
    view.current = window_at(heights, screen.current.top, screen.current.height);
  }, [box, count, held, screen, shown, window_at]);

  const take_turn = useCallback(() => {
    const take = () => {
      window.clearTimeout(turn.current);
      turn.current = window.setTimeout(draw, 0);
    };
    const draw = () => {
      if (jump.current) return;
      // While the reader scrolls, an item above the screen that was never measured waits: its
      // height would change above the screen, and moving the screen back stops the scroll. It is
      // drawn once the scrolling has stopped.
      const since = performance.now() - scrolled_at.current;
      const scrolling = since < SCROLLING_MS;
      if (scrolling) {
        window.clearTimeout(after_scrolling.current);
        after_scrolling.current = window.setTimeout(take, SCROLLING_MS - since);
      }
      setDrawing((last) => {
        if (last.keys !== keys) return last;
        const chars = Math.min(speed.current * SLICE_BUDGET_MS, MOST_TURN_CHARS, turn_chars);
        const measured = sizes.current.measured;
        const waits = (item: number) => scrolling && item < view.current.visible[0] && Number.isNaN(measured[item]);
        const drawn = next_drawn(last.drawn, view.current, lengths, chars, waits, kept_now.current);
        const busy = drawing_left(drawn, view.current, kept_now.current);
        // Once the scrolling has stopped the page is looked at again, for the estimates left meanwhile.
        if (drawn === last.drawn && busy === last.busy) return scrolling ? last : { ...last, chars: 0 };
        const taken = [...drawn].filter((item) => !last.drawn.has(item)).reduce((sum, item) => sum + lengths[item], 0);
        return { keys, drawn, busy, started: performance.now(), chars: taken };
      });
    };
    take();
  }, [keys, lengths, sizes, turn_chars]);

  const draw_also = useCallback(
    (item: number) =>
      setDrawing((last) => (last.keys === keys ? { ...last, drawn: new Set(last.drawn).add(item) } : last)),
    [keys],
  );

  const redraw = useCallback(() => setDrawing((last) => (last.keys === keys ? { ...last, chars: 0 } : last)), [keys]);

  const drawn_list = useMemo(() => sorted(current.drawn), [current.drawn]);

  // After each change: the drawn items measured, the reader's place held, then the next turn.
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const scroller = count > 1 && laid_out(element) ? scroller_of(element) : null;
    if (scroller) {
      held.hold(element, scroller, { drawn: drawn_list, holds_itself, settling: jump.current?.settling ?? false });
      if (rescaled(sizes.current, scrolled_at.current)) {
        // Drawn again before the screen is painted, the gaps at their new heights.
        redraw();
        return;
      }
    }
    view.current = window_at(item_heights(sizes.current), screen.current.top, screen.current.height);
    if (current.chars > 0)
      speed.current = Math.max(current.chars / Math.max(performance.now() - current.started, 1), 1);

    const pending = jump.current;
    // A jump asked for as the items changed is drawn among the new ones: the window draws nothing
    // else until it lands.
    if (pending && !pending.settling && !current.drawn.has(pending.item)) {
      if (pending.item < count) {
        draw_also(pending.item);
      } else {
        jump.current = null;
        take_turn();
      }
      return;
    }
    if (pending && !pending.settling) {
      pending.settling = true;
      pending.then(drawn_elements(element)[drawn_list.indexOf(pending.item)] as HTMLElement);
      settle(scroller ?? scroller_of(element), frame, () => {
        jump.current = null;
        look();
        take_turn();
      });
      return;
    }
    if (jump.current) return;
    if (current.busy || drawing_left(current.drawn, view.current, kept)) take_turn();
  });

  const moved = useCallback(
    (scrolled: boolean) => {
      if (scrolled) scrolled_at.current = performance.now();
      if (!jump.current) look();
    },
    [look],
  );
  const framed = useCallback(() => {
    look();
    if (drawing_left(drawn_now.current, view.current, kept_now.current)) take_turn();
  }, [look, take_turn]);
  const paused = useCallback(() => jump.current !== null, []);
  useViewWatch(box, count > 1, { moved, framed, paused });

  useEffect(
    () => () => {
      window.clearTimeout(turn.current);
      window.clearTimeout(after_scrolling.current);
      cancelAnimationFrame(frame.current);
    },
    [],
  );

  const go_to = useCallback(
    (item: number, then: (element: HTMLElement) => void) => {
      cancelAnimationFrame(frame.current);
      jump.current = { item, then, settling: false };
      // Always a new drawing, so that the window looks at the jump again even where the items have
      // changed since this was made.
      setDrawing((last) => ({
        ...last,
        drawn: last.keys === keys ? new Set(last.drawn).add(item) : last.drawn,
        chars: 0,
      }));
    },
    [keys],
  );

  const seen_in = useCallback(
    (next: readonly unknown[], next_lengths: readonly number[], next_edit?: Edit): ItemRange => {
      const same = same_items(held.keys.current, next);
      const known = sizes.current;
      const heights = item_heights(carried_heights(known, next_lengths, same));
      const offsets = item_offsets(heights);
      const at = place.current;
      const back = at && restored(at, known.lengths, next_lengths, same, next_edit ?? kept_edit(next_lengths, same));
      const top = back ? offsets[back.item] + back.into + back.share * (heights[back.item] ?? 0) - back.line : 0;
      return items_between(offsets, top, top + Math.max(screen.current.height, 1));
    },
    [held, place, screen, sizes],
  );

  const rows = window_rows(drawn_list, item_offsets(item_heights(sizes.current)), spacing.current);
  // Items drawn whole show those drawn so far and nothing after them.
  if (!windowed && rows.length > 0 && "gap" in rows[rows.length - 1]) rows.pop();
  return { rows, drawn: drawn_list, busy: current.busy, go_to, seen_in };
}
