// Where the ends of a selection fall in a text drawn as rows near the view (`window/`): each drawn
// item's element names its number, each gap the first item whose room it holds. The text, not the
// rows drawn, says what a selection holds: a copy takes the text's characters between its ends.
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
};

/** The child of `box` that holds `node`, or null. */
function child_holding(box: HTMLElement, node: Node): Node | null {
  let child: Node | null = node;
  while (child && child.parentNode !== box) child = child.parentNode;
  return child;
}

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
  const holder = point.node === box ? null : child_holding(box, point.node);
  const item = holder instanceof HTMLElement ? holder.getAttribute(rows.mark) : null;
  return item === null ? rows.item_at(at) : Number(item);
}

/** Where in the text `point`, inside `box`, falls. A point between rows falls where the next row
 *  starts, drawn or held in a gap. */
export function point_offset(box: HTMLElement, rows: DrawnRows, point: Point, side: Side): number {
  const holder = point.node === box ? null : child_holding(box, point.node);
  const item = holder instanceof HTMLElement ? holder.getAttribute(rows.mark) : null;
  if (item !== null) return rows.within(holder as HTMLElement, Number(item), point, side);
  // A point in a gap itself is where its first item starts.
  let next: Node | null = point.node === box ? (box.childNodes[point.offset] ?? null) : holder;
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
    const holder = node && box.contains(node) && node !== box ? child_holding(box, node) : null;
    return holder instanceof HTMLElement && holder.hasAttribute(mark) ? [Number(holder.getAttribute(mark))] : [];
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
