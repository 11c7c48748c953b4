import { pitched_entries_near, type ListLayout } from "./list_window";
import type { ItemRange } from "../window/item_window";

// What a fixed-pitch list (`useListWindow`) is on the page: its layout and its entries, read from
// its elements.

/** What marks an entry: its number in `data-entry`. */
const ENTRY = "[data-entry]";

/** The pitch, gap and columns of `list`, read from its first entry; null while it is not laid out. */
export function measure(list: HTMLElement): ListLayout | null {
  const height = list.querySelector(ENTRY)?.getBoundingClientRect().height ?? 0;
  if (height <= 0) return null;
  const style = getComputedStyle(list);
  const gap = parseFloat(style.rowGap) || 0;
  const tracks = style.gridTemplateColumns.split(" ").filter((track) => track !== "" && track !== "none");
  return { columns: Math.max(tracks.length, 1), pitch: height + gap, gap };
}

export const entry_element = (list: HTMLElement, index: number) =>
  list.querySelector<HTMLElement>(`[data-entry="${index}"]`);

/** The number of the entry of `list` that has the focus, or -1. */
export function focused_entry(list: HTMLElement): number {
  const active = document.activeElement;
  const entry = active && list.contains(active) ? active.closest<HTMLElement>(ENTRY) : null;
  return entry ? Number(entry.dataset.entry) : -1;
}

/** The entries of `count` to draw with the scroller `list` at `top`. A view not laid out yet shows at
 *  least a row. */
export const entries_shown = (count: number, layout: ListLayout, list: HTMLElement, top: number): ItemRange =>
  pitched_entries_near(count, layout, top, Math.max(list.clientHeight, layout.pitch));
