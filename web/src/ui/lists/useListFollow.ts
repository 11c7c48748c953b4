import { useCallback, useEffect } from "react";
import type { ListDrawing } from "./list_drawn";
import { entries_shown, focused_entry, measure } from "./list_page";

/** Draws the entries near where the windowed list `key` is scrolled: at once (the function given)
 *  and at each scroll; measured again when the window is resized. An entry scrolled away from while
 *  it has the focus hands the focus to the list (`tabIndex` -1), so that it stays in the list and the
 *  keys go on from that entry. */
export function useListFollow({ list, count, marks, setDrawn }: ListDrawing, key: number, windowed: boolean) {
  const follow = useCallback(() => {
    const element = list.current;
    const known = marks.layout.current;
    if (!element || !known) return;
    const range = entries_shown(count, known, element, element.scrollTop);
    const focused = focused_entry(element);
    if (focused >= 0 && (focused < range[0] || focused >= range[1])) {
      marks.left.current = focused;
      element.focus({ preventScroll: true });
    }
    setDrawn((last) =>
      last.list === key && last.measured && last.range[0] === range[0] && last.range[1] === range[1]
        ? last
        : { list: key, range, measured: true },
    );
  }, [count, key, list, marks, setDrawn]);

  useEffect(() => {
    const element = list.current;
    if (!windowed || !element) return;
    // Scroll events come at most once a frame.
    const moved = () => follow();
    const resized = () => {
      marks.layout.current = measure(element) ?? marks.layout.current;
      setDrawn((last) => ({ ...last }));
    };
    element.addEventListener("scroll", moved, { passive: true });
    window.addEventListener("resize", resized);
    return () => {
      element.removeEventListener("scroll", moved);
      window.removeEventListener("resize", resized);
    };
  }, [follow, list, marks, setDrawn, windowed]);

  return follow;
}
