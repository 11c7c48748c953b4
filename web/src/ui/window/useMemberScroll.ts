import { type RefObject, useEffect, useRef } from "react";
import { STILL_FRAMES } from "../limits";
import { scroll_target, scroller_of } from "./scroller";

// The keys with which a member scrolls a page; the browser may move the screen for them over frames.
const SCROLL_KEYS: readonly string[] = ["End", "Home", "PageUp", "PageDown", " ", "ArrowUp", "ArrowDown"];

/** Whether the member is moving the screen that shows `box`, in `moving`: from a key that scrolls, the wheel, a
 *  touch or a press on the scroller itself (its scroll bar), until the scroll they started has ended
 *  (`scrollend`, or the scroller still for `STILL_FRAMES` frames where the browser tells no end) with
 *  the pointer up. The browser moves the screen then: a position written meanwhile would stop it
 *  there. `rested` is heard once such a move has ended. */
export function useMemberScroll(
  box: RefObject<HTMLElement | null>,
  watched: boolean,
  { moving, rested }: { moving: RefObject<boolean>; rested: () => void },
) {
  const latest = useRef(rested);
  latest.current = rested;
  useEffect(() => {
    const element = box.current;
    if (!element || !watched) return;
    const scroller = scroller_of(element);
    const target = scroll_target(scroller);
    let pressed = false;
    let frame = 0;
    let still = 0;
    let last = scroller.scrollTop;
    const end = () => {
      cancelAnimationFrame(frame);
      frame = 0;
      if (!moving.current || pressed) return;
      moving.current = false;
      latest.current();
    };
    const watch = () => {
      still = scroller.scrollTop === last ? still + 1 : 0;
      last = scroller.scrollTop;
      if (still >= STILL_FRAMES && !pressed) end();
      else frame = requestAnimationFrame(watch);
    };
    const start = () => {
      moving.current = true;
      still = 0;
      last = scroller.scrollTop;
      if (!frame) frame = requestAnimationFrame(watch);
    };
    const key = (event: Event) => {
      if (event instanceof KeyboardEvent && SCROLL_KEYS.includes(event.key)) start();
    };
    const press = (event: Event) => {
      // A press in the items is not on the scroll bar; one on the scroller itself, or a finger, is.
      if (event.type === "touchstart" || event.target === scroller || event.target === document.documentElement) {
        pressed = true;
        start();
      }
    };
    const release = () => {
      if (!pressed) return;
      pressed = false;
      start();
    };
    const options = { passive: true, capture: true };
    const heard: Array<[EventTarget, string, (event: Event) => void, AddEventListenerOptions?]> = [
      [window, "keydown", key, options],
      [target, "wheel", start, options],
      [target, "pointerdown", press, options],
      [target, "touchstart", press, options],
      [window, "pointerup", release, options],
      [window, "pointercancel", release, options],
      [window, "touchend", release, options],
      [target, "scrollend", end],
    ];
    for (const [on, type, listener, with_options] of heard) on.addEventListener(type, listener, with_options);
    return () => {
      cancelAnimationFrame(frame);
      moving.current = false;
      for (const [on, type, listener, with_options] of heard) on.removeEventListener(type, listener, with_options);
    };
  }, [box, moving, watched]);
}
