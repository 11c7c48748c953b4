// A selection held as places in a text drawn near the view, so that it outlives what is drawn: a
// change of the text moves its ends with the characters they are at, or lets it go where the change
// takes in an end, never onto other characters. An end outside the text is held as the DOM gives it.
import type { Edit } from "../window/anchor";
import type { DrawnRows, Point, Side } from "./selection_points";

/** An end of a selection: inside the text, its place there and the item whose text holds it
 *  (`by_place`) or that draws it elsewhere (a note listed after the text); else its point on the
 *  page. */
export type HeldEnd = { at: number; item: number; by_place: boolean } | { outside: Point };

/** A selection held: its start and end, and whether the member made it from its end back. */
export type Held = { start: HeldEnd; end: HeldEnd; backward: boolean };

/** The item that holds place `at` of the text at a selection's `side`: an end, the one that holds
 *  the character before it. */
export const item_of = (rows: DrawnRows, at: number, side: Side) =>
  rows.item_at(side === "end" && at > 0 ? at - 1 : at);

/** `held` in the text `text` that a change `edit` made of one of `last_length` characters: each end
 *  inside the text before the change stays, one after it moves with the characters after it; null
 *  where an end is inside what changed, or in an item drawn elsewhere than its place. */
export function held_through(held: Held, edit: Edit, last_length: number, text: string, rows: DrawnRows): Held | null {
  const through = (one: HeldEnd, side: Side): HeldEnd | null => {
    if ("outside" in one) return one;
    if (!one.by_place) return null;
    const at =
      one.at <= edit.head ? one.at : last_length - one.at <= edit.tail ? text.length - (last_length - one.at) : null;
    return at === null ? null : { at, item: item_of(rows, at, side), by_place: true };
  };
  const start = through(held.start, "start");
  const end = through(held.end, "end");
  return start && end && { start, end, backward: held.backward };
}

/** The page's own text between `outside` and the edge of `element` (`before` it or `after` it), as the
 *  browser copies a selection: the page's selection is set to that part to read it, and left so. */
export function page_part(selection: Selection, element: HTMLElement, outside: Point, part: "before" | "after") {
  const parent = element.parentNode!;
  const index = Array.prototype.indexOf.call(parent.childNodes, element);
  if (part === "before") selection.setBaseAndExtent(outside.node, outside.offset, parent, index);
  else selection.setBaseAndExtent(parent, index + 1, outside.node, outside.offset);
  return selection.toString();
}
