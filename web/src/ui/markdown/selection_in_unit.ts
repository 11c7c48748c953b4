// Where a point of a selection inside a drawn unit falls in the Markdown text, and back. What is
// drawn tells where each of its texts begins in the text (`selection/drawn_places.ts`); within a
// text, its characters are found in the text as `written_places.ts` walks them.
import type { Cut } from "./document_model";
import { decode_names_in_page } from "./names_in_page";
import { type Placed, placed_point, placed_texts } from "../selection/drawn_places";
import type { DrawnRows, Point, Side } from "../selection/selection_points";
import { range_of } from "./units";
import { type Kind, written_walk } from "./written_places";

const decode_in_page = (name: string) => decode_names_in_page([name]).get(name);

function kind_of({ node, as_written }: Placed): Kind {
  if (as_written) return "written";
  const parent = node.parentElement;
  if (parent?.closest(".cv-plain-run")) return "plain";
  if (parent?.tagName === "CODE") return parent.parentElement?.tagName === "PRE" ? "code" : "code span";
  return "text";
}

/** Where in `text` a point `offset` characters into the placed text `placed` falls. */
export function placed_offset(text: string, placed: Placed, offset: number, side: Side): number {
  const { node, at, stands_for } = placed;
  if (stands_for !== undefined) return offset === 0 ? at : at + stands_for;
  return written_walk(text, node.data, kind_of(placed), decode_in_page)(at, offset, side);
}

/** Where in `text` a point inside a unit's element `holder` falls; null where nothing drawn in it is
 *  placed in the text. */
export function unit_point(text: string, holder: HTMLElement, point: Point, side: Side): number | null {
  const found = placed_point(holder, point, side);
  return found && placed_offset(text, found.placed, found.offset, side);
}

/** The point drawn in the unit's element `holder` where `at` of `text` falls: in the placed text
 *  that holds it, else at the start of the nearest placed text after it (for a selection's start) or
 *  the end of the one before it (its end); null where there is none. */
export function unit_place(text: string, holder: HTMLElement, at: number, side: Side): Point | null {
  let best: { node: Text; offset: number; from: number } | null = null;
  for (const placed of placed_texts(holder)) {
    const { node } = placed;
    const start = placed_offset(text, placed, 0, "start");
    const end = placed_offset(text, placed, node.length, "end");
    if (start <= at && at <= end) return { node, offset: drawn_offset(text, placed, at, side) };
    const from = side === "start" ? start - at : at - end;
    if (from > 0 && (!best || from < best.from)) best = { node, offset: side === "start" ? 0 : node.length, from };
  }
  return best && { node: best.node, offset: best.offset };
}

// The drawn offset in `placed` of `at` in the text: the first whose place is `at` or after.
function drawn_offset(text: string, placed: Placed, at: number, side: Side): number {
  let low = 0;
  let high = placed.node.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (placed_offset(text, placed, middle, side) < at) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The part of the text unit `unit` is drawn from, as far as the cut tells: where nothing drawn in it
 *  is placed, a point in it takes its edge outside the selection. A unit draws the blocks that begin
 *  in it: where the text is one piece its units end where blocks do (`whole_reading.ts`); else a
 *  block may run on past the unit's end, but never past its piece's. Units beyond the text (its
 *  notes) are drawn from its end. */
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

// A note as listed after the text.
const LISTED = "[data-footnotes] > ol > li";

/** The parts of `text` that `range` holds, drawn in `box`, in the order drawn, its ends at `from` and
 *  `to` of the text: the body's from `from` on where it starts in the body, then each listed note's
 *  that it holds, from its first drawn character's place to its last's (the first from `from`, the
 *  last to `to`, where the selection ends in them). */
export function drawn_parts(text: string, box: HTMLElement, range: Range, from: number, to: number): string[] {
  const notes = [...box.querySelectorAll<HTMLElement>(LISTED)].filter((note) => range.intersectsNode(note));
  const parts = notes.some((note) => note.contains(range.startContainer)) ? [] : [text.slice(from)];
  for (const note of notes) {
    let start = text.length;
    let end = 0;
    for (const placed of placed_texts(note)) {
      if (!range.intersectsNode(placed.node)) continue;
      start = Math.min(start, placed_offset(text, placed, 0, "start"));
      end = Math.max(end, placed_offset(text, placed, placed.node.length, "end"));
    }
    if (note.contains(range.startContainer)) start = from;
    if (note.contains(range.endContainer)) end = to;
    if (start < end) parts.push(text.slice(start, end));
  }
  return parts;
}

/** Where a selection's ends fall in `text`, drawn in units as `cut` cuts it, each unit's element
 *  marked `mark`: by what is drawn, where it is placed; else at the unit's edge outside the
 *  selection. A selection from the body into the list of notes copies in the order drawn. */
export const unit_rows = (text: string, cut: Cut, mark: string): DrawnRows => ({
  mark,
  start: (unit) => Math.min(cut.units[unit], text.length),
  end: text.length,
  item_at: (at) => range_of(cut.units, at),
  within: (holder, unit, point, side) =>
    unit_point(text, holder, point, side) ?? unit_source(cut, unit, text.length)[side === "start" ? 0 : 1],
  place: (holder, _, at, side) =>
    unit_place(text, holder, at, side) ?? { node: holder, offset: side === "start" ? 0 : holder.childNodes.length },
  drawn_parts: (box, range, from, to) => drawn_parts(text, box, range, from, to),
});
