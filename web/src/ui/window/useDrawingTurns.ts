import { type Dispatch, type RefObject, type SetStateAction, useCallback, useEffect, useRef } from "react";
import { FIRST_CHARS_PER_MS, MOST_TURN_CHARS, SCROLLING_MS, SLICE_BUDGET_MS } from "../limits";
import { drawing_left, type Heights, type ItemWindow, next_drawn } from "./item_window";
import type { Drawing } from "./useDrawing";

export type TurnOptions = {
  keys: readonly unknown[];
  lengths: readonly number[];
  /** The most characters a turn draws. */
  turn_chars: number;
  sizes: { current: Heights };
  /** The window near the screen, at the last look. */
  view: RefObject<ItemWindow>;
  /** Items drawn wherever they are. */
  kept: RefObject<readonly number[]>;
  /** When the reader last scrolled. */
  scrolled_at: RefObject<number>;
  /** Whether a jump is under way: no turn is taken meanwhile. */
  paused: () => boolean;
  setDrawing: Dispatch<SetStateAction<Drawing>>;
};

export type DrawingTurns = {
  /** Draws the next items near the view, in a turn of its own. */
  take_turn: () => void;
  /** Takes the speed of the turn that drew `drawing`, once it is on the page. */
  timed: (drawing: Drawing) => void;
};

/** The turns that draw the items near the view, each about `SLICE_BUDGET_MS` long at the speed the
 *  last turns drew. */
export function useDrawingTurns(options: TurnOptions): DrawingTurns {
  const { keys, lengths, turn_chars, sizes, view, kept, scrolled_at, paused, setDrawing } = options;
  const speed = useRef(FIRST_CHARS_PER_MS);
  const turn = useRef(0);
  const after_scrolling = useRef(0);

  const take_turn = useCallback(() => {
    const take = () => {
      window.clearTimeout(turn.current);
      turn.current = window.setTimeout(draw, 0);
    };
    const draw = () => {
      if (paused()) return;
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
        const drawn = next_drawn(last.drawn, view.current, lengths, chars, waits, kept.current);
        const busy = drawing_left(drawn, view.current, kept.current);
        // Once the scrolling has stopped the page is looked at again, for the estimates left meanwhile.
        if (drawn === last.drawn && busy === last.busy) return scrolling ? last : { ...last, chars: 0 };
        const taken = [...drawn].filter((item) => !last.drawn.has(item)).reduce((sum, item) => sum + lengths[item], 0);
        return { keys, drawn, busy, started: performance.now(), chars: taken };
      });
    };
    take();
  }, [keys, lengths, sizes, turn_chars, view, kept, scrolled_at, paused, setDrawing]);

  const timed = useCallback((drawing: Drawing) => {
    if (drawing.chars > 0)
      speed.current = Math.max(drawing.chars / Math.max(performance.now() - drawing.started, 1), 1);
  }, []);

  useEffect(
    () => () => {
      window.clearTimeout(turn.current);
      window.clearTimeout(after_scrolling.current);
    },
    [],
  );

  return { take_turn, timed };
}
