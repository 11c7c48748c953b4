// Where a point of a selection inside a drawn unit falls in the Markdown text, and back. What is
// drawn tells where each of its texts begins in the text (`selection/drawn_places.ts`); within a
// text, its characters are found in the text as `written_places.ts` walks them.
import type { Element as TreeElement, ElementContent } from "hast";
import type { Cut, DrawnBlock } from "./document_model";
import { decode_names_in_page } from "./names_in_page";
import { type Mark, type Placed, placed_point, placed_texts } from "../selection/drawn_places";
import { GAP_MARK } from "../window/useItemWindow";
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

/** Where in `text` a point `offset` characters into the drawn characters `drawn`, placed by `mark`
 *  and drawn as `kind`, falls. */
function drawn_offset_in_text(text: string, mark: Mark, drawn: string, kind: Kind, offset: number, side: Side) {
  const { at, stands_for } = mark;
  if (stands_for !== undefined) return offset === 0 ? at : at + stands_for;
  return written_walk(text, drawn, kind, decode_in_page)(at, offset, side);
}

/** Where in `text` a point `offset` characters into the placed text `placed` falls. */
export const placed_offset = (text: string, placed: Placed, offset: number, side: Side): number =>
  drawn_offset_in_text(text, placed, placed.node.data, kind_of(placed), offset, side);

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

/** How a text of a unit's reading, under `ancestors`, is drawn: as `kind_of` tells of it once drawn. */
function tree_kind(mark: Mark, ancestors: readonly TreeElement[]): Kind {
  if (mark.as_written) return "written";
  if (ancestors.some((ancestor) => String(ancestor.properties.className ?? "").includes("cv-plain-run")))
    return "plain";
  if (ancestors.at(-1)?.tagName === "code") return ancestors.at(-2)?.tagName === "pre" ? "code" : "code span";
  return "text";
}

/** Where the placed texts under `node` of a unit's reading are drawn from: the first character's
 *  place and the end of the last's. */
function tree_source(text: string, node: ElementContent, ancestors: TreeElement[]): [number, number] {
  if (node.type === "text") {
    const mark = node.data?.at === undefined ? null : (node.data as Mark);
    if (!mark) return [text.length, 0];
    const kind = tree_kind(mark, ancestors);
    return [
      drawn_offset_in_text(text, mark, node.value, kind, 0, "start"),
      drawn_offset_in_text(text, mark, node.value, kind, node.value.length, "end"),
    ];
  }
  let source: [number, number] = [text.length, 0];
  if (node.type !== "element") return source;
  for (const child of node.children) {
    const [start, end] = tree_source(text, child, [...ancestors, node]);
    source = [Math.min(source[0], start), Math.max(source[1], end)];
  }
  return source;
}

/** Where each note that unit `unit` lists after the text is drawn from, in the order listed, as far
 *  as its piece's reading (`blocks`) is there. */
export function listed_sources(
  text: string,
  blocks: readonly DrawnBlock[] | undefined,
  unit: number,
): Array<[number, number]> | undefined {
  if (!blocks) return undefined;
  const sources: Array<[number, number]> = [];
  for (const block of blocks) {
    const section = "html" in block && block.unit === unit ? block.html : null;
    if (section?.type !== "element" || !section.properties.dataFootnotes) continue;
    for (const list of section.children) {
      if (list.type !== "element" || list.tagName !== "ol") continue;
      for (const note of list.children)
        if (note.type === "element") sources.push(tree_source(text, note, [section, list]));
    }
  }
  return sources.filter(([start, end]) => start < end);
}

/** The sources of the notes listed in unit `unit`, from its reading where it is read. */
export type ListedNotes = (unit: number) => Array<[number, number]> | undefined;

// A note as listed after the text.
const LISTED = "[data-footnotes] > ol > li";

/** The parts of `text` that `range` holds, drawn in `box` in units as `cut` cuts it (each unit's
 *  element marked `mark`), in the order drawn, its ends at `from` and `to` of the text: the body's
 *  from `from` on where it starts in the body, then each listed note's that it holds, from its first
 *  drawn character's place to its last's (the first from `from`, the last to `to`, where the
 *  selection ends in them). The notes of units not drawn that it passes over are taken whole from
 *  those units' reading (`listed`). */
export function drawn_parts(
  text: string,
  box: HTMLElement,
  range: Range,
  [from, to]: [number, number],
  { cut, mark, listed }: { cut: Cut; mark: string; listed?: ListedNotes },
): string[] {
  const notes = [...box.querySelectorAll<HTMLElement>(LISTED)].filter((note) => range.intersectsNode(note));
  const parts = notes.some((note) => note.contains(range.startContainer)) ? [] : [text.slice(from)];
  const take = (start: number, end: number) => {
    if (start < end) parts.push(text.slice(start, end));
  };
  const drawn = (note: HTMLElement) => {
    let start = text.length;
    let end = 0;
    for (const placed of placed_texts(note)) {
      if (!range.intersectsNode(placed.node)) continue;
      start = Math.min(start, placed_offset(text, placed, 0, "start"));
      end = Math.max(end, placed_offset(text, placed, placed.node.length, "end"));
    }
    take(note.contains(range.startContainer) ? from : start, note.contains(range.endContainer) ? to : end);
  };
  const first_of = (element: Element | null) =>
    element ? Number(element.getAttribute(GAP_MARK) ?? element.getAttribute(mark)) : cut.units.length - 1;
  for (const child of box.children) {
    if (!range.intersectsNode(child)) continue;
    if (!child.hasAttribute(GAP_MARK)) {
      for (const note of notes) if (child.contains(note)) drawn(note);
      continue;
    }
    // Units after the text's end list its notes; a gap holds the room of those not drawn.
    for (let unit = first_of(child); unit < first_of(child.nextElementSibling); unit += 1) {
      if (cut.units[unit] < text.length) continue;
      for (const [start, end] of listed?.(unit) ?? []) take(start, end);
    }
  }
  return parts;
}

/** Where a selection's ends fall in `text`, drawn in units as `cut` cuts it, each unit's element
 *  marked `mark`: by what is drawn, where it is placed; else at the unit's edge outside the
 *  selection. A selection from the body into the list of notes copies in the order drawn. */
export const unit_rows = (text: string, cut: Cut, mark: string, listed?: ListedNotes): DrawnRows => ({
  mark,
  start: (unit) => Math.min(cut.units[unit], text.length),
  end: text.length,
  item_at: (at) => range_of(cut.units, at),
  within: (holder, unit, point, side) =>
    unit_point(text, holder, point, side) ?? unit_source(cut, unit, text.length)[side === "start" ? 0 : 1],
  place: (holder, _, at, side) =>
    unit_place(text, holder, at, side) ?? { node: holder, offset: side === "start" ? 0 : holder.childNodes.length },
  drawn_parts: (box, range, from, to) => drawn_parts(text, box, range, [from, to], { cut, mark, listed }),
});
