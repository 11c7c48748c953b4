import { type RefObject, useEffect, useRef } from "react";
import { follow_pointer, scroll_target, scroller_of } from "./scroller";

export type ViewWatch = {
  /** Heard at once on every move: the reader's place is taken before the items may change. */
  moved: (scrolled: boolean) => void;
  /** Heard at once when the window or the box changes size: lines in the items may have moved. */
  resized: () => void;
  /** Heard once a frame after moves, unless `paused`. */
  framed: () => void;
  /** A jump is under way: it moves the screen itself. */
  paused: () => boolean;
};

/** The reader's scrolling, the window's size, the size of `box` (its rows change size when an
 *  item's content does: a text read later, a folded part opened) and the pointer's moves, the
 *  scrolling heard on the element that scrolls `box`, whose own scroll anchoring is turned off: it
 *  would move the screen a second time. */
export function useViewWatch(box: RefObject<HTMLElement | null>, watched: boolean, watch: ViewWatch) {
  // The listeners stay on for as long as the box is watched and call the latest callbacks: put on
  // again at each render, they would drop the frame a move had asked for.
  const latest = useRef(watch);
  latest.current = watch;
  useEffect(() => {
    const element = box.current;
    if (!element || !watched) return;
    const scroller = scroller_of(element);
    const target = scroll_target(scroller);
    const anchoring = scroller.style.overflowAnchor;
    scroller.style.overflowAnchor = "none";
    let queued = 0;
    const next_frame = () => {
      if (queued) return;
      queued = requestAnimationFrame(() => {
        queued = 0;
        if (!latest.current.paused()) latest.current.framed();
      });
    };
    const heard = (event?: Event) => {
      latest.current.moved(event?.type === "scroll");
      next_frame();
    };
    const sized = () => {
      latest.current.resized();
      next_frame();
    };
    target.addEventListener("scroll", heard, { passive: true });
    window.addEventListener("resize", sized);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(sized);
    observer?.observe(element);
    // Where the pointer rests decides which line is held.
    const unfollow = follow_pointer(heard);
    return () => {
      unfollow();
      cancelAnimationFrame(queued);
      target.removeEventListener("scroll", heard);
      window.removeEventListener("resize", sized);
      observer?.disconnect();
      scroller.style.overflowAnchor = anchoring;
    };
  }, [box, watched]);
}
