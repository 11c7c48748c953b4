import { useMemo, useRef } from "react";
import { type Edit, text_edit } from "../window/anchor";
import type { ItemRange } from "../window/item_window";
import type { SeenIn } from "../window/useSeenIn";
import type { Cut } from "./document_model";
import type { MarkdownText } from "./useMarkdownText";

/** Each unit's length: the room it takes until it is drawn. */
export const unit_lengths = (cut: Cut | null) =>
  cut ? cut.units.slice(1).map((end, unit) => end - cut.units[unit]) : [];

/** Each unit's own text: a unit the next reading keeps keeps its height and the reader's place. */
export const unit_keys = (text: string, cut: Cut | null) =>
  cut ? cut.units.slice(1).map((end, unit) => text.slice(cut.units[unit], end)) : [];

const drawable = (reading: MarkdownText, [from, to]: ItemRange) => {
  for (let unit = from; unit < to; unit += 1) if (!reading.drawing(reading.piece_of(unit))) return false;
  return true;
};

export type ShownReading = {
  /** The reading drawn: the newest, once the units where the reader will be in it are drawn; until
   *  then the last one stands. */
  shown: MarkdownText;
  /** The units of the newest reading where the reader will be, while the last one stands. */
  awaited: ItemRange | null;
  /** What the shown reading's text kept of the one shown before it. */
  edit: Edit;
};

/** Which reading of a changing text (a polled result) is drawn: a new one replaces the one on screen
 *  once its units where the reader is are read, never by a quick first view, so that the line the
 *  reader reads stays drawn and in place. `seen_in` is the window's, from the last render. */
export function useShownReading(read: MarkdownText, seen_in: { current: SeenIn | null }): ShownReading {
  const standing = useRef(read);
  const last = standing.current;
  const old_cut = last.cut;
  const next_edit = useMemo(() => text_edit(last.text, read.text), [last.text, read.text]);
  const awaited = useMemo(
    () =>
      read.cut !== old_cut && old_cut && seen_in.current
        ? seen_in.current(unit_keys(read.text, read.cut), unit_lengths(read.cut), next_edit)
        : null,
    [next_edit, old_cut, read.cut, read.text, seen_in],
  );
  // A quick first view never stands in for a whole drawing.
  const replaces = !awaited || (drawable(read, awaited) && (!read.first || last.first));
  const shown = replaces ? read : last;
  standing.current = shown;
  return { shown, awaited: replaces ? null : awaited, edit: next_edit };
}
