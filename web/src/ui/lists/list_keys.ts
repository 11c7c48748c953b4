import type { KeyboardEvent } from "react";

/** The entries of a list, by number: how many, which one has the focus (-1: none), and focusing
 *  one. A list that draws only some of its entries draws the one to focus first. */
export type ListEntries = { count: number; at: () => number; focus: (index: number) => void };

/** The keys that move the focus among a list's entries. */
export type EntryKey = "ArrowDown" | "ArrowUp" | "Home" | "End";

const ENTRY_KEYS: readonly string[] = ["ArrowDown", "ArrowUp", "Home", "End"] satisfies EntryKey[];

export const is_entry_key = (key: string): key is EntryKey => ENTRY_KEYS.includes(key);

/** The entry `key` moves to among `count` entries from entry `at`: the next or the one before,
 *  round the ends, or an end. */
export function entry_after(key: EntryKey, at: number, count: number): number {
  const moves: Record<EntryKey, number> = {
    ArrowDown: (at + 1) % count,
    ArrowUp: (at - 1 + count) % count,
    Home: 0,
    End: count - 1,
  };
  return moves[key];
}

/** Moves the focus among `entries` for an arrow key, Home or End, one entry a press. */
export function move_among(event: KeyboardEvent, entries: ListEntries) {
  if (entries.count === 0 || !is_entry_key(event.key)) return;
  event.preventDefault();
  entries.focus(entry_after(event.key, entries.at(), entries.count));
}
