import { type RefObject, useEffect, useRef, useState } from "react";
import { type DrawnRows, selected_items, selected_span } from "./selection_points";

/** Whether a key press is select-all. */
const selects_all = (event: KeyboardEvent) =>
  (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "a";

/** A field takes its own select-all. */
const FIELD = "input, textarea, select, [contenteditable]:not([contenteditable='false'])";

/** A selection in a text drawn as rows in `box` (`rows`), held by the text rather than by what is
 *  drawn: gives the items that hold its ends, which are to stay drawn wherever the reader goes, so
 *  the ends stay where the reader put them. Select-all, with the focus or the selection in the text,
 *  selects the text alone. With `copies`, a copy takes the text's own characters between the ends,
 *  drawn or not, and the whole text after select-all; else the page copies what is drawn. */
export function useSelectionCopy(
  box: RefObject<HTMLElement | null>,
  { text, rows, copies }: { text: string; rows: DrawnRows; copies: boolean },
): readonly number[] {
  const [kept, setKept] = useState<readonly number[]>([]);
  // The whole text is selected, for as long as the selection is the one select-all made.
  const all = useRef(false);

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const selected = () => {
      const selection = document.getSelection();
      all.current &&= selection?.anchorNode === element && selection.anchorOffset === 0;
      const now = selected_items(element, rows.mark);
      setKept((last) => (last.length === now.length && last.every((item, at) => item === now[at]) ? last : now));
    };
    const copied = (event: ClipboardEvent) => {
      if (!copies || !event.clipboardData) return;
      const span = all.current ? [0, text.length] : selected_span(element, rows);
      if (!span) return;
      event.clipboardData.setData("text/plain", text.slice(span[0], span[1]));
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

  return kept;
}
