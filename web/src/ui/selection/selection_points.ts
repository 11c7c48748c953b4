// Where the ends of a selection fall in a text drawn as rows near the view (`window/`): each drawn
// item's element names its number, each gap the first item whose room it holds; a text of one item
// is drawn in the box itself, which names it. The text, not the rows drawn, says what a selection
// holds: a copy takes the text's characters between its ends.
import { GAP_MARK } from "../window/useItemWindow";

/** Which end of a selection a point is: a point the drawing cannot place exactly is placed so that
 *  the selection holds more of the text, never less. */
export type Side = "start" | "end";

/** A point of a selection: a node and an offset in it, as the DOM gives them. */
export type Point = { node: Node; offset: number };

/** How a text is drawn in a box whose children are its rows. */
export type DrawnRows = {
  /** The attribute a drawn item's element carries: the item's number. */
  mark: string;
  /** Where item `item` begins in the text. */
  start: (item: number) => number;
  /** The text's length. */
  end: number;
  /** The item whose text holds place `at`. */
  item_at: (at: number) => number;
  /** Where a point inside the element `holder` of item `item` falls in the text. */
  within: (holder: HTMLElement, item: number, point: Point, side: Side) => number;
  /** The point inside the element `holder` of item `item` where place `at` of the text is drawn. */
  place: (holder: HTMLElement, item: number, at: number, side: Side) => Point;
  /** Where a text draws some of its characters elsewhere than their place (a text's notes, listed
   *  after it): the text's parts that `range`, inside `box`, holds in the order drawn, for ends `from`
   *  and `to` in drawn order but not in the text's. */
  drawn_parts?: (box: HTMLElement, range: Range, from: number, to: number) => string[];
};

/** The child of `box` that holds `node`, or null. */
function child_holding(box: HTMLElement, node: Node): Node | null {
  let child: Node | null = node;
  while (child && child.parentNode !== box) child = child.parentNode;
  return child;
}

/** The drawn item's element in `box` that holds `node` (the box itself where it draws its one item),
 *  and the item's number; null where none does. */
function item_holding(box: HTMLElement, mark: string, node: Node): { holder: HTMLElement; item: number } | null {
  const holder = box.hasAttribute(mark) ? box : node === box ? null : child_holding(box, node);
  const item = holder instanceof HTMLElement ? holder.getAttribute(mark) : null;
  return item === null ? null : { holder: holder as HTMLElement, item: Number(item) };
}

/** The element of `box` that draws item `item`, where it is drawn. */
export const item_element = (box: HTMLElement, mark: string, item: number): HTMLElement | null =>
  box.getAttribute(mark) === String(item) ? box : box.querySelector<HTMLElement>(`[${mark}="${item}"]`);

/** The characters drawn in `holder` before `point`. */
export function drawn_before(holder: HTMLElement, point: Point): number {
  const before = document.createRange();
  before.setStart(holder, 0);
  before.setEnd(point.node, point.offset);
  return before.toString().length;
}

/** The point `count` characters into what `holder` draws (its end where it draws fewer). */
export function drawn_point(holder: HTMLElement, count: number): Point {
  const walker = document.createTreeWalker(holder, NodeFilter.SHOW_TEXT);
  let left = count;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    if (left <= node.length) return { node, offset: left };
    left -= node.length;
  }
  return { node: holder, offset: holder.childNodes.length };
}

/** The item whose drawn element holds `point`, inside `box`; where none does (a point between
 *  items, or in a gap), the item whose text holds its place `at`. */
export function point_item(box: HTMLElement, rows: DrawnRows, point: Point, at: number): number {
  return item_holding(box, rows.mark, point.node)?.item ?? rows.item_at(at);
}

/** Where in the text `point`, inside `box`, falls. A point between rows falls where the next row
 *  starts, drawn or held in a gap. */
export function point_offset(box: HTMLElement, rows: DrawnRows, point: Point, side: Side): number {
  const found = item_holding(box, rows.mark, point.node);
  if (found) return rows.within(found.holder, found.item, point, side);
  // A point in a gap itself is where its first item starts.
  let next: Node | null = point.node === box ? (box.childNodes[point.offset] ?? null) : child_holding(box, point.node);
  for (; next; next = next.nextSibling) {
    const first = next instanceof HTMLElement ? (next.getAttribute(rows.mark) ?? next.getAttribute(GAP_MARK)) : null;
    if (first !== null) return rows.start(Number(first));
  }
  return rows.end;
}

/** The items of `box` where the page's selection starts and ends, drawn and marked `mark`. */
export function selected_items(box: HTMLElement, mark: string): number[] {
  const selection = document.getSelection();
  if (!selection || selection.rangeCount === 0) return [];
  return [selection.anchorNode, selection.focusNode].flatMap((node) => {
    const found = node && box.contains(node) ? item_holding(box, mark, node) : null;
    return found ? [found.item] : [];
  });
}

/** Where in the text the page's selection starts and ends, where both lie in `box`; else null. */
export function selected_span(box: HTMLElement, rows: DrawnRows): [number, number] | null {
  const selection = document.getSelection();
  const range = selection && selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
  if (!range || range.collapsed) return null;
  if (!box.contains(range.startContainer) || !box.contains(range.endContainer)) return null;
  const from = point_offset(box, rows, { node: range.startContainer, offset: range.startOffset }, "start");
  const to = point_offset(box, rows, { node: range.endContainer, offset: range.endOffset }, "end");
  return [from, Math.max(from, to)];
}
