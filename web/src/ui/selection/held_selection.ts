// A selection held as places in a text drawn near the view, so that it outlives what is drawn: a
// change of the text moves its ends with the characters they are at, or lets it go where the change
// takes in an end, never onto other characters. An end outside the text is held as the DOM gives it.
import type { Edit } from "../window/anchor";
import type { DrawnRows, Point, Side } from "./selection_points";

/** An end of a selection: inside the text, its place there and the item that holds it; for one
 *  drawn elsewhere than its place (a note listed after the text), how many items after the one that
 *  holds the text's end it is drawn in. Else its point on the page. */
export type HeldEnd = { at: number; item: number; drawn_after?: number } | { outside: Point };

/** A selection held: its start and end, and whether the member made it from its end back. */
export type Held = { start: HeldEnd; end: HeldEnd; backward: boolean };

/** The item that holds place `at` of the text at a selection's `side`: an end, the one that holds
 *  the character before it. */
export const item_of = (rows: DrawnRows, at: number, side: Side) =>
  rows.item_at(side === "end" && at > 0 ? at - 1 : at);

/** The item that holds the text's end. */
export const last_item = (rows: DrawnRows) => item_of(rows, rows.end, "end");

/** Where an end inside the text at `at`, drawn in `item`, is held. */
export function held_end(rows: DrawnRows, at: number, item: number, side: Side): HeldEnd {
  const own = item === item_of(rows, at, side) || item === rows.item_at(at);
  return own ? { at, item } : { at, item, drawn_after: item - last_item(rows) };
}

/** `held` in the text `text` that a change `edit` made of one of `last_length` characters: each end
 *  whose character (the one after a start, before an end) the change kept moves with it; null where
 *  the change took in an end's character. */
export function held_through(held: Held, edit: Edit, last_length: number, text: string, rows: DrawnRows): Held | null {
  const through = (one: HeldEnd, side: Side): HeldEnd | null => {
    if ("outside" in one) return one;
    const from_end = last_length - one.at;
    const kept_before = side === "start" ? one.at < edit.head : one.at <= edit.head;
    const kept_after = side === "start" ? from_end <= edit.tail : from_end < edit.tail;
    const at = kept_before ? one.at : kept_after ? text.length - from_end : null;
    if (at === null) return null;
    if (one.drawn_after === undefined) return { at, item: item_of(rows, at, side) };
    return { at, item: last_item(rows) + one.drawn_after, drawn_after: one.drawn_after };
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
