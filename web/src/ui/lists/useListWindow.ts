import { type RefObject, useLayoutEffect, useMemo, useRef, useState } from "react";
import { LIST_WINDOWED_FROM } from "../limits";
import type { Drawn, ListDrawing, ListMarks } from "./list_drawn";
import type { ListEntries } from "./list_keys";
import { entries_shown, entry_element, measure } from "./list_page";
import { first_run, type ListLayout, room_around, top_showing } from "./list_window";
import { useListEntries } from "./useListEntries";
import { useListFollow } from "./useListFollow";

export type ListWindow = ListEntries & {
  windowed: boolean;
  /** The entries to draw: [from, to). */
  from: number;
  to: number;
  /** The room to hold, in px, above and below the drawn entries (0: none). */
  before: number;
  after: number;
};

function useListMarks(): ListMarks {
  const layout = useRef<ListLayout | null>(null);
  const view = useRef<number | null>(null);
  const focusing = useRef<number | null>(null);
  const left = useRef(-1);
  return useMemo(() => ({ layout, view, focusing, left }), []);
}

/** After each change of what is drawn, before it is painted: the list measured, drawn again with
 *  the entries where the view will be and the room held, the entry asked for brought into view and
 *  focused, then the entries near the view followed. */
function useDrawnInPlace(
  { list, count, marks, setDrawn }: ListDrawing,
  current: Drawn,
  windowed: boolean,
  follow: () => void,
) {
  useLayoutEffect(() => {
    const element = list.current;
    if (!windowed || !element) return;
    marks.layout.current ??= measure(element);
    const known = marks.layout.current;
    if (!known) return;
    const view = marks.view.current;
    if (!current.measured) {
      const top = view === null ? element.scrollTop : top_showing(view, known, element.clientHeight);
      setDrawn({ list: current.list, range: entries_shown(count, known, element, top), measured: true });
      return;
    }
    if (view !== null) {
      element.scrollTop = top_showing(view, known, element.clientHeight);
      marks.view.current = null;
    }
    const wanted = marks.focusing.current === null ? null : entry_element(element, marks.focusing.current);
    if (wanted) {
      marks.focusing.current = null;
      wanted.focus();
    }
    follow();
  }, [count, current, follow, list, marks, setDrawn, windowed]);
}

/** Which of `count` entries the scroller `list` draws while `shown`: all of a short list; of a long
 *  one only those near its view, the others' rows held as room above and below them, and opened with
 *  entry `start` (none: the first) in the middle of the view. The list is a grid (or one column) whose
 *  entries carry their number in `data-entry` and are all as high. Keyboard moves reach every entry
 *  by number (`focus`, `at`). */
export function useListWindow(
  count: number,
  list: RefObject<HTMLElement | null>,
  shown: boolean,
  start = 0,
): ListWindow {
  const windowed = shown && count > LIST_WINDOWED_FROM;
  const key = windowed ? count : -1;
  const marks = useListMarks();
  const [drawn, setDrawn] = useState<Drawn>({ list: -1, range: [0, count], measured: false });
  let current = drawn;
  if (drawn.list !== key) {
    const around = Math.max(start, 0);
    current = { list: key, range: first_run(count, around), measured: false };
    setDrawn(current);
    marks.layout.current = null;
    marks.view.current = windowed ? around : null;
    marks.focusing.current = null;
  }
  const drawing: ListDrawing = { list, count, marks, setDrawn };
  const follow = useListFollow(drawing, key, windowed);
  useDrawnInPlace(drawing, current, windowed, follow);
  const { at, focus } = useListEntries(drawing);

  if (!windowed) return { windowed, count, from: 0, to: count, before: 0, after: 0, at, focus };
  const [from, to] = current.range;
  const room =
    current.measured && marks.layout.current
      ? room_around(count, marks.layout.current, current.range)
      : { before: 0, after: 0 };
  return { windowed, count, from, to, ...room, at, focus };
}
