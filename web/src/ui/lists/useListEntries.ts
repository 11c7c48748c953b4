import { useCallback } from "react";
import type { ListDrawing } from "./list_drawn";
import type { ListEntries } from "./list_keys";
import { entries_shown, entry_element, focused_entry } from "./list_page";
import { top_showing } from "./list_window";

/** A windowed list's entries by number for the keys: the one with the focus (the one that had it
 *  when the list took it), and focusing any, drawn first with the room around it when it is not. */
export function useListEntries({ list, count, marks, setDrawn }: ListDrawing): Omit<ListEntries, "count"> {
  const at = useCallback(() => {
    const element = list.current;
    if (!element) return -1;
    return document.activeElement === element ? marks.left.current : focused_entry(element);
  }, [list, marks]);

  const focus = useCallback(
    (index: number) => {
      const element = list.current;
      const entry = element && entry_element(element, index);
      if (entry) {
        entry.focus();
        return;
      }
      const known = marks.layout.current;
      if (!element || !known) return;
      marks.focusing.current = index;
      marks.view.current = index;
      const range = entries_shown(count, known, element, top_showing(index, known, element.clientHeight));
      setDrawn((last) => ({ list: last.list, range, measured: true }));
    },
    [count, list, marks, setDrawn],
  );

  return { at, focus };
}
