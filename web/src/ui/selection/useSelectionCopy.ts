import { type RefObject, useEffect, useLayoutEffect, useRef, useState } from "react";
import { text_edit } from "../window/anchor";
import {
  type DrawnRows,
  item_element,
  type Point,
  point_item,
  point_offset,
  selected_items,
  type Side,
} from "./selection_points";
import { held_end, held_through, type Held, type HeldEnd, page_part } from "./held_selection";

/** Whether a key press is select-all. */
const selects_all = (event: KeyboardEvent) =>
  (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "a";

/** A field takes its own select-all. */
const FIELD = "input, textarea, select, [contenteditable]:not([contenteditable='false'])";

/** The selection's ends as the DOM gives them: which selection a held one was taken from. */
type Ends = readonly [Node | null, number, Node | null, number];

const ends_of = (selection: Selection | null): Ends =>
  selection
    ? [selection.anchorNode, selection.anchorOffset, selection.focusNode, selection.focusOffset]
    : [null, 0, null, 0];
const same_ends = (one: Ends, other: Ends) => one.every((part, index) => part === other[index]);

/** A selection in a text drawn as rows in `box` (`rows`), held by the text rather than by what is
 *  drawn: its ends are kept as places in the text, the items that hold them stay drawn wherever the
 *  reader goes, and when the text changes the ends move with the characters they are at, or the
 *  selection is let go where the change takes them. Select-all, with the focus or the selection in the text, selects the text alone. With
 *  `copies`, a copy takes the text's own characters between the ends, drawn or not, and the whole
 *  text after select-all; a selection that reaches out of the text takes the page's part as the
 *  browser would copy it. Else the page copies what is drawn. */
export function useSelectionCopy(
  box: RefObject<HTMLElement | null>,
  { text, rows, copies }: { text: string; rows: DrawnRows; copies: boolean },
): readonly number[] {
  const [kept, setKept] = useState<readonly number[]>([]);
  // The whole text is selected, for as long as the selection is the one select-all made.
  const all = useRef(false);
  // The selection as places in the text, and the DOM's selection they were taken from or put back as.
  const held = useRef<{ held: Held; ends: Ends } | null>(null);
  // A held selection moved by a change of the text, to be put back once the items holding it are drawn.
  const moved = useRef<Held | null>(null);
  const last_text = useRef(text);

  const keep = (now: readonly number[]) =>
    setKept((last) => (last.length === now.length && last.every((item, at) => item === now[at]) ? last : now));

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const selected = () => {
      const selection = document.getSelection();
      if (moved.current || (held.current && same_ends(held.current.ends, ends_of(selection)))) return;
      all.current &&=
        selection?.anchorNode === element && selection.anchorOffset === 0 && selection.focusNode === element;
      const now = copies && selection ? taken(element, rows, selection) : null;
      held.current = now && { held: now, ends: ends_of(selection) };
      keep(now ? held_items(now) : selected_items(element, rows.mark));
    };
    const copied = (event: ClipboardEvent) => {
      const selection = document.getSelection();
      if (!copies || !event.clipboardData || !selection || selection.rangeCount === 0) return;
      const range = selection.getRangeAt(0);
      if (range.collapsed || !range.intersectsNode(element)) return;
      const ends = ends_of(selection);
      const now =
        held.current && same_ends(held.current.ends, ends) ? held.current.held : taken(element, rows, selection);
      if (!now) return;
      const from = "at" in now.start ? now.start.at : 0;
      const to = "at" in now.end ? now.end.at : text.length;
      // Ends out of the text's order are in the order drawn (the body into the list of notes).
      const parts = all.current ? [text] : to < from ? (rows.drawn_parts?.(element, range, from, to) ?? []) : null;
      const own = parts ? parts.reduce((joined, part) => apart(joined, part) + part, "") : text.slice(from, to);
      const before = "outside" in now.start ? page_part(selection, element, now.start.outside, "before") : "";
      const after = "outside" in now.end ? page_part(selection, element, now.end.outside, "after") : "";
      if (before || after) selection.setBaseAndExtent(ends[0]!, ends[1], ends[2]!, ends[3]);
      event.clipboardData.setData("text/plain", joined(before, own, after));
      event.preventDefault();
    };
    const pressed = (event: KeyboardEvent) => {
      const selection = document.getSelection();
      const focus = document.activeElement;
      const focus_in = focus !== null && element.contains(focus);
      if (!selects_all(event) || !selection || focus?.closest(FIELD)) return;
      if (!focus_in && (focus !== document.body || !element.contains(selection.anchorNode))) return;
      event.preventDefault();
      selection.selectAllChildren(element);
      all.current = true;
    };
    document.addEventListener("selectionchange", selected);
    document.addEventListener("copy", copied);
    document.addEventListener("keydown", pressed);
    return () => {
      document.removeEventListener("selectionchange", selected);
      document.removeEventListener("copy", copied);
      document.removeEventListener("keydown", pressed);
    };
  }, [box, copies, rows, text]);

  // A changed text moves the held selection with its characters, or lets it go; once the items that
  // hold its ends are drawn, it is put back where it now is.
  useLayoutEffect(() => {
    const element = box.current;
    if (last_text.current !== text) {
      const change = text_edit(last_text.current, text);
      const through = held.current && held_through(held.current.held, change, last_text.current.length, text, rows);
      last_text.current = text;
      if (held.current) {
        moved.current = through;
        held.current = null;
        all.current = false;
        if (!through) document.getSelection()?.removeAllRanges();
        keep(through ? held_items(through) : []);
      }
    }
    const selection = document.getSelection();
    const put = moved.current && element && selection && put_back(element, rows, moved.current);
    if (!put || !selection) return;
    selection.setBaseAndExtent(put[0].node, put[0].offset, put[1].node, put[1].offset);
    held.current = { held: moved.current!, ends: ends_of(selection) };
    moved.current = null;
  });

  return kept;
}

/** Where the page's selection is: each end inside `element` by its place in the text, else as the
 *  DOM gives it; null where nothing is selected. */
function taken(element: HTMLElement, rows: DrawnRows, selection: Selection): Held | null {
  if (selection.rangeCount === 0 || selection.isCollapsed) return null;
  const range = selection.getRangeAt(0);
  const backward = range.startContainer === selection.focusNode && range.startOffset === selection.focusOffset;
  const end = (point: Point, side: Side): HeldEnd => {
    if (!element.contains(point.node)) return { outside: point };
    const at = point_offset(element, rows, point, side);
    return held_end(rows, at, point_item(element, rows, point, at), side);
  };
  return {
    start: end({ node: range.startContainer, offset: range.startOffset }, "start"),
    end: end({ node: range.endContainer, offset: range.endOffset }, "end"),
    backward,
  };
}

/** The items holding a held selection's ends inside the text. */
const held_items = ({ start, end }: Held) => [start, end].flatMap((one) => ("item" in one ? [one.item] : []));

/** The DOM's points of a held selection, anchor first, where the items holding its ends are drawn. */
function put_back(element: HTMLElement, rows: DrawnRows, { start, end, backward }: Held): [Point, Point] | null {
  const point = (one: HeldEnd, side: Side): Point | null => {
    if ("outside" in one) return one.outside;
    const holder = item_element(element, rows.mark, one.item);
    return holder && rows.place(holder, one.item, one.at, side);
  };
  const from = point(start, "start");
  const to = point(end, "end");
  if (!from || !to) return null;
  return backward ? [to, from] : [from, to];
}

// `one`, to be followed by `other` on a line of its own.
const apart = (one: string, other: string) => (one && other && !/[\r\n]$/.test(one) ? one + "\n" : one);

// The page's part of a copy, the text's, and the page's after it, each on lines of its own.
function joined(before: string, own: string, after: string): string {
  return apart(before, own + after) + apart(own, after) + after;
}
