import { type Dispatch, type SetStateAction, useCallback, useState } from "react";
import { drawing_left, item_heights, item_offsets, type ItemWindow, next_drawn } from "./item_window";
import { restored_at } from "./anchor";
import type { HeldPlace } from "./useHeldPlace";

/** The items drawn, and what the last turn drew. */
export type Drawing = {
  /** The items this drawing is of. */
  keys: readonly unknown[];
  drawn: ReadonlySet<number>;
  /** Items near the reader not drawn yet. */
  busy: boolean;
  /** The last turn, to measure the drawing speed. */
  started: number;
  chars: number;
};

/** The window among items of these heights for a screen at `top`, `height` high. */
export type WindowAt = (heights: Float64Array, top: number, height: number) => ItemWindow;

export type DrawingOptions = {
  keys: readonly unknown[];
  lengths: readonly number[];
  kept: readonly number[];
  /** The characters the first screen's drawing may take. */
  turn_chars: number;
  held: HeldPlace;
  window_at: WindowAt;
};

export type DrawingState = {
  /** The drawing of the items as they are now. */
  current: Drawing;
  setDrawing: Dispatch<SetStateAction<Drawing>>;
  /** Draws the same items again (the gaps at new heights). */
  redraw: () => void;
};

/** The drawing for `keys` where the screen shows `view`, with the items of `drawn` drawn already. */
function first_turn(drawn: Set<number>, view: ItemWindow, { keys, lengths, kept, turn_chars }: DrawingOptions) {
  const next = next_drawn(drawn, view, lengths, turn_chars, undefined, kept);
  return { keys, drawn: next, busy: drawing_left(next, view, kept), started: 0, chars: 0 };
}

/** Which items are drawn: the first screen's at once, and once the items change, those they share
 *  with the last and those where the reader will be. */
export function useDrawing(options: DrawingOptions): DrawingState {
  const { keys, held, window_at } = options;
  const { sizes, restore, carried, screen } = held;
  const [drawing, setDrawing] = useState<Drawing>(() =>
    first_turn(new Set(), window_at(item_heights(sizes.current), 0, screen.current.height), options),
  );
  let current = drawing;
  if (drawing.keys !== keys) {
    // The items this drawing shares with the last stay drawn, and those where the reader will be.
    const drawn = new Set<number>();
    carried.current?.forEach((was, item) => {
      if (was >= 0 && drawing.drawn.has(was)) drawn.add(item);
    });
    const heights = item_heights(sizes.current);
    const back = restore.current;
    const top = back ? restored_at(back, heights, item_offsets(heights)) : 0;
    current = first_turn(drawn, window_at(heights, top - (back?.line ?? 0), screen.current.height), options);
    setDrawing(current);
  }
  const redraw = useCallback(() => setDrawing((last) => (last.keys === keys ? { ...last, chars: 0 } : last)), [keys]);
  return { current, setDrawing, redraw };
}
