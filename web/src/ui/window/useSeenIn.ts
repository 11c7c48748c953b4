import { useCallback } from "react";
import { carried_heights, type Edit, kept_edit, restored, restored_at, same_items } from "./anchor";
import { item_heights, item_offsets, items_between, type ItemRange } from "./item_window";
import type { HeldPlace } from "./useHeldPlace";

/** The items a changed run of items (`next`, of these `next_lengths`) shows where the reader is. */
export type SeenIn = (next: readonly unknown[], next_lengths: readonly number[], next_edit?: Edit) => ItemRange;

/** Where the reader would be among a changed run of items, before it is drawn. */
export function useSeenIn(held: HeldPlace): SeenIn {
  const { place, screen, sizes } = held;
  return useCallback(
    (next, next_lengths, next_edit) => {
      const same = same_items(held.keys.current, next);
      const known = sizes.current;
      const heights = item_heights(carried_heights(known, next_lengths, same));
      const offsets = item_offsets(heights);
      const at = place.current;
      const back = at && restored(at, known.lengths, next_lengths, same, next_edit ?? kept_edit(next_lengths, same));
      const top = back ? restored_at(back, heights, offsets) - back.line : 0;
      return items_between(offsets, top, top + Math.max(screen.current.height, 1));
    },
    [held, place, screen, sizes],
  );
}
