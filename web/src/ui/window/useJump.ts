import { type Dispatch, type RefObject, type SetStateAction, useCallback, useEffect, useRef } from "react";
import { LONGEST_JUMP_MS, STILL_FRAMES } from "../limits";
import { drawn_elements } from "./measure";
import { scroller_of } from "./scroller";
import type { Drawing } from "./useDrawing";

/** A jump to an item asked for: what to do with its element once drawn, and whether the screen is
 *  moving to it. */
export type Jump = { item: number; then: (element: HTMLElement) => void; settling: boolean };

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

export type JumpOptions = {
  keys: readonly unknown[];
  count: number;
  /** The jump under way, if any. */
  jump: RefObject<Jump | null>;
  setDrawing: Dispatch<SetStateAction<Drawing>>;
  /** Takes the reader's place once a jump has landed. */
  look: () => void;
  take_turn: () => void;
};

/** Where the window is on the page: the box of the items, its scroller (null while it is not laid
 *  out), the drawing on the page and its items in order. */
export type OnPage = {
  element: HTMLElement;
  scroller: HTMLElement | null;
  current: Drawing;
  drawn_list: readonly number[];
};

export type Jumps = {
  /** Draws `item` (kept while the reader is taken to it), then runs `then` on its element. */
  go_to: (item: number, then: (element: HTMLElement) => void) => void;
  /** Takes a jump under way a step on after a drawing is on the page: true while it is under way. */
  land: (page: OnPage) => boolean;
};

/** Jumps to an item: it is drawn, handed to the caller, and the window waits for the screen to
 *  settle before it draws on. */
export function useJump({ keys, count, jump, setDrawing, look, take_turn }: JumpOptions): Jumps {
  const frame = useRef(0);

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
    [keys, jump, setDrawing],
  );

  const land = ({ element, scroller, current, drawn_list }: OnPage) => {
    const pending = jump.current;
    if (!pending) return false;
    // A jump asked for as the items changed is drawn among the new ones: the window draws nothing
    // else until it lands.
    if (!pending.settling && !current.drawn.has(pending.item)) {
      if (pending.item < count) {
        setDrawing((last) => (last.keys === keys ? { ...last, drawn: new Set(last.drawn).add(pending.item) } : last));
      } else {
        jump.current = null;
        take_turn();
      }
      return true;
    }
    if (!pending.settling) {
      pending.settling = true;
      pending.then(drawn_elements(element)[drawn_list.indexOf(pending.item)] as HTMLElement);
      settle(scroller ?? scroller_of(element), frame, () => {
        jump.current = null;
        look();
        take_turn();
      });
    }
    return true;
  };

  useEffect(() => () => cancelAnimationFrame(frame.current), []);

  return { go_to, land };
}
