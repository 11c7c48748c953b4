// Where a point of a selection inside a drawn unit falls in the Markdown text. The drawing keeps no
// offsets of its own, so a point is placed by its text node: drawn text is mostly the text as
// written, and a node's characters found once among those the unit is drawn from place the point
// exactly. Otherwise the point takes the unit's edge on the outside of the selection, so that a copy
// holds more of the text, never less.
import type { Cut } from "./document_model";
import { type Point, type Side, text_point } from "../selection/selection_points";

/** Drawn text that is not written where it is drawn: note numbers and the notes' links back, the
 *  notes' unseen heading. */
const NOT_AS_WRITTEN = "[data-footnote-ref], [data-footnote-backref], .sr-only";

/** Fewer characters than this are too common to place a point by. */
const LEAST_FOUND = 2;

/** The part of the text unit `unit` is drawn from, as far as the cut tells. A unit draws the blocks
 *  that begin in it: where the text is one piece its units end where blocks do (`whole_reading.ts`);
 *  else a block may run on past the unit's end, but never past its piece's. Units beyond the text
 *  (its notes) are drawn from its end. */
export function unit_source(cut: Cut, unit: number, length: number): [number, number] {
  const from = Math.min(cut.units[unit], length);
  const { pieces } = cut;
  let to = cut.units[unit + 1];
  if (pieces.length > 2) {
    let piece = 1;
    while (piece < pieces.length - 1 && pieces[piece] <= from) piece += 1;
    to = Math.max(to, pieces[piece]);
  }
  return [from, Math.min(to, length)];
}

/** Where in `text` a point `at` characters into the drawn characters `drawn` falls, where `drawn`
 *  is found once in `text[from, to)`; else null. */
export function found_once(text: string, [from, to]: readonly [number, number], drawn: string, at: number) {
  if (drawn.trim().length < LEAST_FOUND) return null;
  const found = text.indexOf(drawn, from);
  if (found < 0 || found + drawn.length > to) return null;
  const again = text.indexOf(drawn, found + 1);
  if (again >= 0 && again + drawn.length <= to) return null;
  return found + at;
}

/** Where in `text` a point inside a unit's element `holder` falls, the unit drawn from `source`. */
export function unit_point(
  text: string,
  source: readonly [number, number],
  holder: HTMLElement,
  point: Point,
  side: Side,
) {
  const drawn = text_point(holder, point, side);
  const written = drawn && !drawn.node.parentElement?.closest(NOT_AS_WRITTEN);
  const found = written ? found_once(text, source, drawn.node.data, drawn.offset) : null;
  return found ?? (side === "start" ? source[0] : source[1]);
}
