import { type RefObject, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { LIST_FIRST_ENTRIES, LIST_WINDOWED_FROM } from "./limits";
import { pitched_entries_near, type ListLayout, room_around, top_showing } from "./list_window";
import type { ItemRange } from "./window/item_window";
import type { ListEntries } from "./useChoiceList";

/** What marks an entry: its number in `data-entry`. */
const ENTRY = "[data-entry]";

export type ListWindow = ListEntries & {
  windowed: boolean;
  /** The entries to draw: [from, to). */
  from: number;
  to: number;
  /** The room to hold, in px, above and below the drawn entries (0: none). */
  before: number;
  after: number;
};

type Drawn = {
  /** The list this was drawn for: its length while windowed, else -1. */
  list: number;
  range: ItemRange;
  /** Drawn with the measured layout, the rows not drawn held as room. */
  measured: boolean;
};

function measure(list: HTMLElement): ListLayout | null {
  const height = list.querySelector(ENTRY)?.getBoundingClientRect().height ?? 0;
  if (height <= 0) return null;
  const style = getComputedStyle(list);
  const gap = parseFloat(style.rowGap) || 0;
  const tracks = style.gridTemplateColumns.split(" ").filter((track) => track !== "" && track !== "none");
  return { columns: Math.max(tracks.length, 1), pitch: height + gap, gap };
}

const entry_element = (list: HTMLElement, index: number) => list.querySelector<HTMLElement>(`[data-entry="${index}"]`);

/** The number of the entry of `list` that has the focus, or -1. */
function focused_entry(list: HTMLElement): number {
  const active = document.activeElement;
  const entry = active && list.contains(active) ? active.closest<HTMLElement>(ENTRY) : null;
  return entry ? Number(entry.dataset.entry) : -1;
}

// A view not laid out yet shows at least a row.
const view_height = (list: HTMLElement, layout: ListLayout) => Math.max(list.clientHeight, layout.pitch);

const first_run = (count: number, around: number): ItemRange => {
  const from = Math.min(around, Math.max(count - 1, 0));
  return [from, Math.min(from + LIST_FIRST_ENTRIES, count)];
};

/** Which of `count` entries the scroller `list` draws while `shown`: all of a short list; of a long
 *  one only those near its view, the others' rows held as room above and below them, and opened with
 *  entry `start` (none: the first) in the middle of the view. The list is a grid (or one column) whose
 *  entries carry their number in `data-entry` and are all as high. Keyboard moves reach every entry
 *  by number (`focus`, `at`). An entry scrolled away from while it has the focus hands the focus to
 *  the list (`tabIndex` -1), so that it stays in the list and the keys go on from that entry. */
export function useListWindow(
  count: number,
  list: RefObject<HTMLElement | null>,
  shown: boolean,
  start = 0,
): ListWindow {
  const windowed = shown && count > LIST_WINDOWED_FROM;
  const key = windowed ? count : -1;
  const layout = useRef<ListLayout | null>(null);
  // The entry to bring into view once the room around it is drawn, and the one to focus once drawn.
  const view = useRef<number | null>(null);
  const focusing = useRef<number | null>(null);
  // The entry that had the focus when the list took it.
  const left = useRef(-1);

  const [drawn, setDrawn] = useState<Drawn>({ list: -1, range: [0, count], measured: false });
  let current = drawn;
  if (drawn.list !== key) {
    const around = Math.max(start, 0);
    current = { list: key, range: first_run(count, around), measured: false };
    setDrawn(current);
    layout.current = null;
    view.current = windowed ? around : null;
    focusing.current = null;
  }

  const at = useCallback(() => {
    const element = list.current;
    if (!element) return -1;
    return document.activeElement === element ? left.current : focused_entry(element);
  }, [list]);

  // The entries near where the list is scrolled, drawn.
  const follow = useCallback(() => {
    const element = list.current;
    const known = layout.current;
    if (!element || !known) return;
    const range = pitched_entries_near(count, known, element.scrollTop, view_height(element, known));
    const focused = focused_entry(element);
    if (focused >= 0 && (focused < range[0] || focused >= range[1])) {
      left.current = focused;
      element.focus({ preventScroll: true });
    }
    setDrawn((last) =>
      last.list === key && last.measured && last.range[0] === range[0] && last.range[1] === range[1]
        ? last
        : { list: key, range, measured: true },
    );
  }, [count, key, list]);

  // After each change of what is drawn, before it is painted.
  useLayoutEffect(() => {
    const element = list.current;
    if (!windowed || !element) return;
    layout.current ??= measure(element);
    const known = layout.current;
    if (!known) return;
    if (!current.measured) {
      // Drawn again before the list is painted: the entries where the view will be, the room held.
      const top = view.current === null ? element.scrollTop : top_showing(view.current, known, element.clientHeight);
      const range = pitched_entries_near(count, known, top, view_height(element, known));
      setDrawn({ list: key, range, measured: true });
      return;
    }
    if (view.current !== null) {
      element.scrollTop = top_showing(view.current, known, element.clientHeight);
      view.current = null;
    }
    const wanted = focusing.current === null ? null : entry_element(element, focusing.current);
    if (wanted) {
      focusing.current = null;
      wanted.focus();
    }
    follow();
  }, [count, current, follow, key, list, windowed]);

  useEffect(() => {
    const element = list.current;
    if (!windowed || !element) return;
    // Scroll events come at most once a frame.
    const moved = () => follow();
    const resized = () => {
      layout.current = measure(element) ?? layout.current;
      setDrawn((last) => ({ ...last }));
    };
    element.addEventListener("scroll", moved, { passive: true });
    window.addEventListener("resize", resized);
    return () => {
      element.removeEventListener("scroll", moved);
      window.removeEventListener("resize", resized);
    };
  }, [follow, list, windowed]);

  const focus = useCallback(
    (index: number) => {
      const element = list.current;
      const entry = element && entry_element(element, index);
      if (entry) {
        entry.focus();
        return;
      }
      const known = layout.current;
      if (!element || !known) return;
      focusing.current = index;
      view.current = index;
      const top = top_showing(index, known, element.clientHeight);
      const range = pitched_entries_near(count, known, top, view_height(element, known));
      setDrawn((last) => ({ list: last.list, range, measured: true }));
    },
    [count, list],
  );

  if (!windowed) return { windowed, count, from: 0, to: count, before: 0, after: 0, at, focus };
  const [from, to] = current.range;
  const room =
    current.measured && layout.current ? room_around(count, layout.current, current.range) : { before: 0, after: 0 };
  return { windowed, count, from, to, ...room, at, focus };
}
