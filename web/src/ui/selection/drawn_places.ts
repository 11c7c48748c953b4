// Where drawn characters are in the text they are drawn from. An element that holds drawn text tells,
// in its attribute `PLACE`, where each of its own texts begins in the text, in order, parted by
// blanks: empty for a text drawn from no characters of the text (a line end between blocks, a link
// back from a note), `12+4` for one drawn in place of 4 characters as a whole (a note's number),
// `12=` for one drawn as it is written, character for character (HTML written in the text). Only
// elements holding text carry it, and only where one of their texts is placed.
import type { Point, Side } from "./selection_points";

export const PLACE = "data-at";

/** Where a drawn text begins in the text; for one drawn in place of characters as a whole, how
 *  many; whether it is drawn as it is written. */
export type Mark = { at: number; stands_for?: number; as_written?: boolean };

/** A drawn text placed in the text. */
export type Placed = Mark & { node: Text };

/** Where the drawn texts of an element begin, as `PLACE` writes them, null for a text drawn from
 *  nothing; undefined where none is placed. */
export function place_marks(texts: ReadonlyArray<Mark | null>): string | undefined {
  if (!texts.some(Boolean)) return undefined;
  const marks = texts.map((mark) =>
    mark ? mark.at + (mark.stands_for === undefined ? "" : "+" + mark.stands_for) + (mark.as_written ? "=" : "") : "",
  );
  while (marks.at(-1) === "") marks.pop();
  return marks.join(" ");
}

const MARK = /^(\d+)(?:\+(\d+))?(=?)$/;

/** Where the drawn text `node` begins in the text, as its element tells; null where it is drawn from
 *  no characters of the text. */
export function placed(node: Text): Placed | null {
  const marks = node.parentElement?.getAttribute(PLACE);
  if (!marks) return null;
  let index = 0;
  for (let sibling = node.previousSibling; sibling; sibling = sibling.previousSibling) {
    if (sibling instanceof Text) index += 1;
  }
  const mark = MARK.exec(marks.split(" ")[index] ?? "");
  if (!mark) return null;
  const found: Placed = { node, at: Number(mark[1]) };
  if (mark[2] !== undefined) found.stands_for = Number(mark[2]);
  if (mark[3]) found.as_written = true;
  return found;
}

/** The placed texts of `holder`, in the order drawn. */
export function* placed_texts(holder: Node): Generator<Placed> {
  const walker = document.createTreeWalker(holder, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    const found = placed(node);
    if (found) yield found;
  }
}

/** The placed text that holds `point` in `holder`, and where in its characters; for a point in
 *  none, the nearest placed text inside the selection (the start of the one after a start, the end
 *  of the one before an end), else the nearest outside it; null where `holder` has none. */
export function placed_point(holder: HTMLElement, point: Point, side: Side): { placed: Placed; offset: number } | null {
  if (point.node instanceof Text) {
    const own = placed(point.node);
    if (own) return { placed: own, offset: point.offset };
  }
  const at = document.createRange();
  at.setStart(point.node, point.offset);
  let before: Placed | null = null;
  for (const text of placed_texts(holder)) {
    if (at.comparePoint(text.node, 0) >= 0) {
      if (side === "start" || !before) return { placed: text, offset: 0 };
      break;
    }
    before = text;
  }
  return before && { placed: before, offset: before.node.length };
}
