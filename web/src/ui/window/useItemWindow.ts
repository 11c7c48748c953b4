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
import {
  carried_heights,
  correction,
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
  new_heights,
  next_drawn,
  type Place,
  place_item,
  place_of,
  same_items,
  window_rows,
  type WindowRow,
} from "./item_window";
import { scroll_target, scroller_of, view_of } from "./scroller";

/** What marks a gap among the rows, with the first item it holds. */
export const GAP_MARK = "data-gap";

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

/** The drawn items' elements among `box`'s rows, in the order of `drawn`. */
const drawn_elements = (box: HTMLElement) => [...box.children].filter((child) => !child.hasAttribute(GAP_MARK));

/** Takes the height of every drawn item of `box` (in the order of `drawn`) as its pitch: its height
 *  and the space after it, as seen where the next item is drawn right after it. Gives that space. */
function measure(box: HTMLElement, drawn: readonly number[], measured: Float64Array, spacing: number): number {
  const elements = drawn_elements(box);
  const boxes = elements.map((element) => element.getBoundingClientRect());
  let seen = spacing;
  drawn.forEach((item, at) => {
    const own = boxes[at];
    const next = boxes[at + 1];
    if (!own) return;
    if (next && drawn[at + 1] === item + 1 && elements[at].nextElementSibling === elements[at + 1]) {
      seen = Math.max(next.top - own.bottom, 0);
    }
    measured[item] = own.height + seen;
  });
  return seen;
}

export type WindowOptions = {
  /** Each item's length in characters: what drawing it costs, and its room until it is measured. */
  lengths: readonly number[];
  /** What each item is, compared by identity: a changed run of items keeps the heights of those it
   *  shares with the last, and the reader's place. The lengths themselves unless given. */
  keys?: readonly unknown[];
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
  seen_in: (keys: readonly unknown[], lengths: readonly number[]) => ItemRange;
};

/** Which items are drawn in `box`, whose children are the rows (each drawn item one element, each gap
 *  an element marked `GAP_MARK`): the first screen at once, then in turns that each hold the page
 *  for about `SLICE_BUDGET_MS`. Whatever changes above it (items drawn and measured, estimates taken
 *  again, the items themselves changed), the reader's place stays where it was on screen. */
export function useItemWindow(
  box: RefObject<HTMLElement | null>,
  { lengths, keys = lengths, estimate, windowed, kept = NO_ITEM, in_turns = true, holds_itself = false }: WindowOptions,
): ItemWindowState {
  const count = lengths.length;
  const turn_chars = windowed || in_turns ? FIRST_CHARS : Infinity;
  const sizes = useRef<Heights>(new_heights(lengths, estimate));
  const sizes_of = useRef(keys);
  const place = useRef<Place | null>(null);
  // Where the reader goes once changed items are drawn: an item and how far into it.
  const restore = useRef<{ item: number; into: number } | null>(null);
  const carried = useRef<Int32Array | null>(null);
  const screen = useRef({ top: 0, height: window.innerHeight });
  if (sizes_of.current !== keys) {
    const same = same_items(sizes_of.current, keys);
    sizes.current = carried_heights(sizes.current, lengths, same);
    restore.current = place.current
      ? { item: place_item(place.current, lengths, same), into: place.current.into }
      : null;
    carried.current = same;
    sizes_of.current = keys;
  }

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
    const top = back ? item_offsets(heights)[back.item] + back.into : 0;
    const view = window_at(heights, top, screen.current.height);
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
  // At the last look: each item's height on the page, and the items drawn.
  const shown = useRef<Float64Array | null>(null);
  const seen = useRef<ReadonlySet<number>>(new Set());
  const spacing = useRef(0);
  const drawn_now = useRef(current.drawn);
  drawn_now.current = current.drawn;
  const kept_now = useRef(kept);
  kept_now.current = kept;

  // Where the screen is among the items, the window near it, and the reader's place.
  const look = useCallback(() => {
    const element = box.current;
    const heights = shown.current;
    if (!element || !heights || count < 2) return;
    const seen_now = view_of(element, scroller_of(element));
    screen.current = seen_now;
    view.current = window_at(heights, seen_now.top, seen_now.height);
    place.current = place_of(sizes.current, item_offsets(heights), seen_now.top);
  }, [box, count, window_at]);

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
        const held = (item: number) => scrolling && item < view.current.visible[0] && Number.isNaN(measured[item]);
        const drawn = next_drawn(last.drawn, view.current, lengths, chars, held, kept_now.current);
        const busy = drawing_left(drawn, view.current, kept_now.current);
        // Once the scrolling has stopped the page is looked at again, for the estimates held meanwhile.
        if (drawn === last.drawn && busy === last.busy) return scrolling ? last : { ...last, chars: 0 };
        const taken = [...drawn].filter((item) => !last.drawn.has(item)).reduce((sum, item) => sum + lengths[item], 0);
        return { keys, drawn, busy, started: performance.now(), chars: taken };
      });
    };
    take();
  }, [keys, lengths, turn_chars]);

  const redraw = useCallback(() => setDrawing((last) => (last.keys === keys ? { ...last, chars: 0 } : last)), [keys]);

  const drawn_list = useMemo(() => sorted(current.drawn), [current.drawn]);

  // After each change: the drawn items measured, the reader's place held, then the next turn.
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const known = sizes.current;
    // Not laid out (a folded part): nothing to measure, and the reader is not there.
    const rect = element.getBoundingClientRect();
    const scroller = count > 1 && (rect.width !== 0 || rect.height !== 0) ? scroller_of(element) : null;
    let heights = item_heights(known);
    if (scroller) {
      const seen_now = view_of(element, scroller);
      spacing.current = measure(element, drawn_list, known.measured, spacing.current);
      heights = item_heights(known);
      const back = restore.current;
      const before = shown.current;
      let moved = 0;
      if (back) {
        restore.current = null;
        moved = item_offsets(heights)[back.item] + back.into - seen_now.top;
      } else if (before && before.length === heights.length && !jump.current?.settling) {
        if (holds_itself) for (const item of drawn_list) if (seen.current.has(item)) before[item] = heights[item];
        moved = correction(before, heights, seen_now.top);
      }
      if (moved !== 0) {
        scroller.scrollTop += moved;
        seen_now.top += moved;
      }
      shown.current = heights;
      seen.current = current.drawn;
      screen.current = seen_now;
      place.current = place_of(known, item_offsets(heights), seen_now.top);
      const fitted = fitted_scale(known);
      const scrolling = performance.now() - scrolled_at.current < SCROLLING_MS;
      if (!scrolling && Math.abs(fitted / known.scale - 1) > RESCALE_SHARE) {
        // Drawn again before the screen is painted, the gaps at their new heights.
        known.scale = fitted;
        redraw();
        return;
      }
    }
    view.current = window_at(heights, screen.current.top, screen.current.height);
    if (current.chars > 0)
      speed.current = Math.max(current.chars / Math.max(performance.now() - current.started, 1), 1);

    const pending = jump.current;
    if (pending && !pending.settling && current.drawn.has(pending.item)) {
      pending.settling = true;
      pending.then(drawn_elements(element)[drawn_list.indexOf(pending.item)] as HTMLElement);
      const moving = scroller ?? scroller_of(element);
      const started = performance.now();
      let last = moving.scrollTop;
      let still = 0;
      const watch = () => {
        still = moving.scrollTop === last ? still + 1 : 0;
        last = moving.scrollTop;
        if (still < STILL_FRAMES && performance.now() - started < LONGEST_JUMP_MS) {
          frame.current = requestAnimationFrame(watch);
          return;
        }
        jump.current = null;
        look();
        take_turn();
      };
      frame.current = requestAnimationFrame(watch);
      return;
    }
    if (jump.current) return;
    if (current.busy || drawing_left(current.drawn, view.current, kept)) take_turn();
  });

  // The reader's scrolling, the window's size and the rows' size move the window, looked at once a
  // frame.
  useEffect(() => {
    const element = box.current;
    if (!element || count < 2) return;
    const scroller = scroller_of(element);
    const target = scroll_target(scroller);
    // The engine's own scroll anchoring would move the screen a second time.
    const anchoring = scroller.style.overflowAnchor;
    scroller.style.overflowAnchor = "none";
    let queued = 0;
    const moved = (event?: Event) => {
      if (event?.type === "scroll") scrolled_at.current = performance.now();
      // The reader's place is taken at once: the items may change before the next frame.
      if (!jump.current) look();
      if (queued) return;
      queued = requestAnimationFrame(() => {
        queued = 0;
        if (jump.current) return;
        look();
        if (drawing_left(drawn_now.current, view.current, kept_now.current)) take_turn();
      });
    };
    target.addEventListener("scroll", moved, { passive: true });
    window.addEventListener("resize", moved);
    // The rows change size when an item's content does (a text read later, a folded part opened).
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => moved());
    resized?.observe(element);
    return () => {
      cancelAnimationFrame(queued);
      target.removeEventListener("scroll", moved);
      window.removeEventListener("resize", moved);
      resized?.disconnect();
      scroller.style.overflowAnchor = anchoring;
    };
  }, [box, count, look, take_turn]);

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
      setDrawing((last) => (last.keys === keys ? { ...last, drawn: new Set(last.drawn).add(item), chars: 0 } : last));
    },
    [keys],
  );

  const seen_in = useCallback((next: readonly unknown[], next_lengths: readonly number[]): ItemRange => {
    const same = same_items(sizes_of.current, next);
    const offsets = item_offsets(item_heights(carried_heights(sizes.current, next_lengths, same)));
    const at = place.current;
    const top = at ? offsets[place_item(at, next_lengths, same)] + at.into : 0;
    return items_between(offsets, top, top + Math.max(screen.current.height, 1));
  }, []);

  const rows = window_rows(drawn_list, item_offsets(item_heights(sizes.current)), spacing.current);
  // Items drawn whole show those drawn so far and nothing after them.
  if (!windowed && rows.length > 0 && "gap" in rows[rows.length - 1]) rows.pop();
  return { rows, drawn: drawn_list, busy: current.busy, go_to, seen_in };
}
