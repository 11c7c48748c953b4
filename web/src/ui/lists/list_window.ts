import { LIST_FIRST_ENTRIES, LIST_SCREENS } from "../limits";
import type { ItemRange } from "../window/item_window";

// Which entries of a long list of one-line entries are drawn: those near what its scroller shows.
// Every row has the same pitch, so where an entry is follows from its number alone, with nothing to
// measure or estimate (entries of different heights: `window/item_window.ts`).

/** How a list lays its entries out: `columns` to a row, each row `pitch` px below the one before
 *  (its height and the gap after it), rows parted by `gap` px. */
export type ListLayout = { columns: number; pitch: number; gap: number };

const row_count = (count: number, layout: ListLayout) => Math.ceil(count / layout.columns);
const clamp = (value: number, least: number, most: number) => Math.min(Math.max(value, least), most);

/** The entries to draw for a scroller that shows [top, top + height) of a list of `count` entries:
 *  whole rows, those on screen and `LIST_SCREENS` screens of rows either side. */
export function pitched_entries_near(count: number, layout: ListLayout, top: number, height: number): ItemRange {
  const rows = row_count(count, layout);
  const first = clamp(Math.floor((top - LIST_SCREENS * height) / layout.pitch), 0, rows);
  const last = clamp(Math.ceil((top + (1 + LIST_SCREENS) * height) / layout.pitch), first, rows);
  return [first * layout.columns, Math.min(last * layout.columns, count)];
}

/** The room to hold for the rows not drawn above and below `range` (which starts a row): their
 *  pitch, less the one gap that the list already puts between that room and the drawn rows. */
export function room_around(
  count: number,
  layout: ListLayout,
  [from, to]: ItemRange,
): { before: number; after: number } {
  const above = Math.floor(from / layout.columns);
  const below = row_count(count, layout) - Math.ceil(to / layout.columns);
  return {
    before: above > 0 ? above * layout.pitch - layout.gap : 0,
    after: below > 0 ? below * layout.pitch - layout.gap : 0,
  };
}

/** Where the scroller's top goes for entry `index` to stand in the middle of a screen `height` high. */
export function top_showing(index: number, layout: ListLayout, height: number): number {
  const row = Math.floor(index / layout.columns);
  return Math.max(row * layout.pitch - (height - layout.pitch) / 2, 0);
}

/** The entries drawn before the list has been measured: `LIST_FIRST_ENTRIES` from entry `around`. */
export function first_run(count: number, around: number): ItemRange {
  const from = Math.min(around, Math.max(count - 1, 0));
  return [from, Math.min(from + LIST_FIRST_ENTRIES, count)];
}
