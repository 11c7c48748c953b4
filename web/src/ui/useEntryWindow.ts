import { type RefObject, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import {
  carried_measures,
  drawn_entries,
  entries_near,
  entry_offsets,
  entry_pitches,
  type EntryRange,
  estimate_scale,
  moved_above,
  new_measures,
  window_rows,
  type WindowRow,
} from "./entry_window";

/** What marks a gap among a list's children, with the first entry it holds. */
export const GAP_MARK = "data-gap";
// The estimates are taken again once the measured entries are off them by more than this share.
const RESCALE_SHARE = 0.1;
const NO_ENTRY: readonly number[] = [];

/** The element that scrolls `element`: its nearest ancestor that scrolls, else the document's. */
function scroller_of(element: HTMLElement): HTMLElement {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (/^(auto|scroll|overlay)$/.test(getComputedStyle(parent).overflowY)) return parent;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/** What `scroller` shows of `list`, in px from the list's top. */
function view_of(list: HTMLElement, scroller: HTMLElement): { top: number; height: number } {
  const page = scroller === document.scrollingElement;
  const box = page ? { top: 0, bottom: window.innerHeight } : scroller.getBoundingClientRect();
  const top = Math.max(box.top, 0);
  const bottom = Math.min(box.bottom, window.innerHeight);
  return { top: top - list.getBoundingClientRect().top, height: Math.max(bottom - top, 0) };
}

/** Takes the pitch of every drawn entry of `list` (its children, entries and gaps, in the order of
 *  `drawn`): from its top to the next entry's where that is drawn right after it, else its height
 *  and the spacing seen between two entries. Gives the spacing seen. */
function measure(list: HTMLElement, drawn: readonly number[], measured: Float64Array, spacing: number): number {
  const entries = [...list.children].filter((child) => !child.hasAttribute(GAP_MARK));
  const boxes = entries.map((child) => child.getBoundingClientRect());
  let seen = spacing;
  drawn.forEach((entry, at) => {
    const box = boxes[at];
    const next = boxes[at + 1];
    if (!box) return;
    if (next && drawn[at + 1] === entry + 1 && entries[at].nextElementSibling === entries[at + 1]) {
      seen = next.top - box.bottom;
      measured[entry] = next.top - box.top;
    } else {
      measured[entry] = box.height + seen;
    }
  });
  return seen;
}

const same_range = (a: EntryRange, b: EntryRange) => a[0] === b[0] && a[1] === b[1];

/** The rows of the list `list` whose entries are `lengths` characters long: all of them unless
 *  `windowed`; else only the entries near what the list's scroller shows (and those `kept`, such as
 *  where a selection starts and ends), the others held as gaps of their height. Each entry must be
 *  drawn as one element, the gaps as elements marked `GAP_MARK`. What the reader sees stays in place
 *  while entries above it take their measured heights. */
export function useEntryWindow(
  list: RefObject<HTMLElement | null>,
  lengths: readonly number[],
  windowed: boolean,
  kept: readonly number[] = NO_ENTRY,
): WindowRow[] {
  const [held, setMeasures] = useState(() => new_measures(lengths));
  const measures = held.lengths === lengths ? held : carried_measures(held, lengths);
  if (measures !== held) setMeasures(measures);
  const [scale, setScale] = useState(1);
  const [range, setRange] = useState<EntryRange>(() =>
    entries_near(entry_offsets(entry_pitches(measures, 1)), 0, window.innerHeight),
  );
  // What the last commit drew; at the last look, what was drawn and each entry's pitch on the page.
  const drawn_now = useRef<readonly number[]>(NO_ENTRY);
  const committed = useRef({ measures, scale, windowed });
  const shown = useRef<Float64Array | null>(null);
  const seen = useRef<ReadonlySet<number>>(new Set());
  const spacing = useRef(0);

  const count = lengths.length;
  const pitches = entry_pitches(measures, scale);
  const offsets = entry_offsets(pitches);
  const drawn = windowed ? drawn_entries(range, kept, count) : lengths.map((_, entry) => entry);

  // Measures what is drawn, holds what the reader sees in place and moves the window to the view.
  const follow = useCallback(() => {
    const element = list.current;
    const { measures: known, scale: used, windowed: windowing } = committed.current;
    if (!element || !windowing || element.getClientRects().length === 0) return;
    const drawn = drawn_now.current;
    spacing.current = measure(element, drawn, known.measured, spacing.current);
    const now = entry_pitches(known, used);
    const scroller = scroller_of(element);
    const view = view_of(element, scroller);
    const before = shown.current;
    if (before && before.length === now.length) {
      // An entry drawn at the last look too changed with its own content, which holds the view
      // itself where it must (a text drawn in turns does): only what the window changed is made
      // up for here, entries drawn in place of their room and estimates taken again.
      for (const entry of drawn) if (seen.current.has(entry)) before[entry] = now[entry];
      const moved = moved_above(before, now, view.top);
      if (moved !== 0) {
        scroller.scrollTop += moved;
        view.top += moved;
      }
    }
    shown.current = now;
    seen.current = new Set(drawn);
    const next = entries_near(entry_offsets(now), view.top, view.height);
    setRange((last) => (same_range(last, next) ? last : next));
    const fitted = estimate_scale(known);
    if (Math.abs(fitted / used - 1) > RESCALE_SHARE) setScale(fitted);
  }, [list]);

  useLayoutEffect(() => {
    drawn_now.current = drawn;
    committed.current = { measures, scale, windowed };
    follow();
  });

  useEffect(() => {
    const element = list.current;
    if (!windowed || !element) return;
    const scroller = scroller_of(element);
    const target = scroller === document.scrollingElement ? window : scroller;
    let queued = 0;
    const moved = () => {
      if (!queued) queued = requestAnimationFrame(() => ((queued = 0), follow()));
    };
    target.addEventListener("scroll", moved, { passive: true });
    window.addEventListener("resize", moved);
    // The list changes size when an entry's content does (a text read later, a folded part opened).
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(moved);
    resized?.observe(element);
    return () => {
      cancelAnimationFrame(queued);
      target.removeEventListener("scroll", moved);
      window.removeEventListener("resize", moved);
      resized?.disconnect();
    };
  }, [follow, list, windowed]);

  return windowed ? window_rows(drawn, offsets, spacing.current) : drawn.map((entry) => ({ entry }));
}
