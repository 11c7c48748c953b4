import { useMemo, useRef } from "react";
import { first_where } from "../first_where";
import { type Edit, moved_char, text_edit } from "../window/anchor";
import type { SeenIn } from "../window/useSeenIn";
import type { Cut } from "./document_model";
import type { MarkdownText } from "./useMarkdownText";

/** Each unit's length: the room it takes until it is drawn. */
export const unit_lengths = (cut: Cut | null) =>
  cut ? cut.units.slice(1).map((end, unit) => end - cut.units[unit]) : [];

/** Each unit's own text: a unit the next reading keeps keeps its height and the reader's place. */
export const unit_keys = (text: string, cut: Cut | null) =>
  cut ? cut.units.slice(1).map((end, unit) => text.slice(cut.units[unit], end)) : [];

const drawable = (reading: MarkdownText, units: readonly number[]) =>
  units.every((unit) => reading.drawing(reading.piece_of(unit)));

/** The units of `next` that hold the beginnings of units `kept` of `last`, moved by `edit`. */
function kept_in(last: MarkdownText, next: MarkdownText, kept: readonly number[], edit: Edit): number[] {
  const [old_cut, cut] = [last.cut, next.cut];
  if (!old_cut || !cut) return [];
  const units = cut.units.length - 1;
  return kept.flatMap((unit) => {
    if (unit >= old_cut.units.length - 1) return [];
    const at = moved_char(old_cut.units[unit], last.text.length, next.text.length, edit);
    const found = first_where(0, units, (next_unit) => cut.units[next_unit + 1] > at);
    return units > 0 ? [Math.min(found, units - 1)] : [];
  });
}

export type ShownReading = {
  /** The reading drawn: the newest, once the units where the reader will be in it are drawn; until
   *  then the last one stands. */
  shown: MarkdownText;
  /** The units of the newest reading where the reader will be and that hold the member's selection,
   *  while the last one stands. */
  awaited: readonly number[] | null;
  /** What the shown reading's text kept of the one shown before it. */
  edit: Edit;
};

/** Which reading of a changing text (a polled result) is drawn: a new one replaces the one on screen
 *  once its units where the reader is and those that hold the member's selection (`kept`, of the
 *  reading on screen) are read, never by a quick first view, so that the line the reader reads stays
 *  drawn and in place, and the selection and the keys' caret stay in the elements they are in.
 *  `seen_in` and `kept` are the window's and the selection's, from the last render. */
export function useShownReading(
  read: MarkdownText,
  seen_in: { current: SeenIn | null },
  kept: { current: readonly number[] },
): ShownReading {
  const standing = useRef(read);
  const last = standing.current;
  const old_cut = last.cut;
  const next_edit = useMemo(() => text_edit(last.text, read.text), [last.text, read.text]);
  const held = kept.current;
  const awaited = useMemo(() => {
    if (read.cut === old_cut || !old_cut || !seen_in.current) return null;
    const [from, to] = seen_in.current(unit_keys(read.text, read.cut), unit_lengths(read.cut), next_edit);
    const seen = Array.from({ length: to - from }, (_, at) => from + at);
    return [...new Set([...seen, ...kept_in(last, read, held, next_edit)])];
  }, [held, last, next_edit, old_cut, read, seen_in]);
  // A quick first view never stands in for a whole drawing.
  const replaces = !awaited || (drawable(read, awaited) && (!read.first || last.first));
  const shown = replaces ? read : last;
  standing.current = shown;
  return { shown, awaited: replaces ? null : awaited, edit: next_edit };
}
