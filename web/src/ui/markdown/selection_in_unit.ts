// Where a point of a selection inside a drawn unit falls in the Markdown text, and back. What is
// drawn tells where each of its texts begins in the text (`selection/drawn_places.ts`); within a
// text, its drawn characters and those of the text they are drawn from are walked together: the text
// may write a drawn character as a character reference or an escape, and holds characters that are
// not drawn (a block quote's marks and a list item's indent on a paragraph's later lines, blanks at a
// line's end, a code block's indent), while the drawing adds direction closers and a note's last
// blank.
import type { Cut } from "./document_model";
import { decode_names_in_page } from "./names_in_page";
import { line_at } from "../plain_text/line_ends";
import { type Placed, placed_point, placed_texts } from "../selection/drawn_places";
import type { DrawnRows, Point, Side } from "../selection/selection_points";
import { range_of } from "./units";

/** How a drawn text is drawn from the text: running text, a code span's or a code block's code,
 *  text drawn as the plain text it is, or HTML written in the text, drawn as written. */
export type Kind = "text" | "code span" | "code" | "plain" | "written";

function kind_of({ node, as_written }: Placed): Kind {
  if (as_written) return "written";
  const parent = node.parentElement;
  if (parent?.closest(".cv-plain-run")) return "plain";
  if (parent?.tagName === "CODE") return parent.parentElement?.tagName === "PRE" ? "code" : "code span";
  return "text";
}

// A character reference, as the reader takes one: a name, or a decimal or hexadecimal number.
const REFERENCE = /&(?:#[xX]([0-9A-Fa-f]{1,6})|#([0-9]{1,7})|([0-9A-Za-z]{1,31}));/y;
const ESCAPED = /[!-/:-@[-`{-~]/;
// What the text holds around running text that is not drawn: line prefixes, blanks at a line's end.
const NOT_DRAWN = new Set([" ", "\t", ">"]);

// The character a numeric reference stands for, as the reader decodes it.
function numeric(code: number): string {
  const replaced =
    code < 9 ||
    code === 11 ||
    (code > 13 && code < 32) ||
    (code > 126 && code < 160) ||
    (code > 55_295 && code < 57_344) ||
    (code > 64_975 && code < 65_008) ||
    (code & 65_535) === 65_535 ||
    (code & 65_535) === 65_534 ||
    code > 1_114_111;
  return replaced ? "\uFFFD" : String.fromCodePoint(code);
}

// What the reference written at `at` stands for, or null where none is written there.
function reference_at(text: string, at: number): { written: number; stands_for: string } | null {
  REFERENCE.lastIndex = at;
  const found = REFERENCE.exec(text);
  if (!found) return null;
  const [written, hexadecimal, decimal, name] = found;
  const stands_for = name
    ? decode_names_in_page([name]).get(name)
    : numeric(hexadecimal ? parseInt(hexadecimal, 16) : Number(decimal));
  return stands_for ? { written: written.length, stands_for } : null;
}

const is_line_end = (char: string | undefined) => char === "\n" || char === "\r";

// How many characters written at `at` draw the drawn characters at `into`, and how many of those they
// draw; null where what is written there draws something else.
function step(text: string, at: number, drawn: string, into: number, kind: Kind): [number, number] | null {
  if (kind === "text") {
    const reference = text[at] === "&" ? reference_at(text, at) : null;
    if (reference && drawn.startsWith(reference.stands_for, into))
      return [reference.written, reference.stands_for.length];
    if (text[at] === "\\" && ESCAPED.test(text[at + 1] ?? "") && drawn[into] === text[at + 1]) return [2, 1];
  }
  // A code span draws its line ends as blanks, and in a table cell a `\|` as the `|` it escapes.
  if (kind === "code span" && drawn[into] === " " && is_line_end(text[at])) {
    return [text.startsWith("\r\n", at) ? 2 : 1, 1];
  }
  if (kind === "code span" && drawn[into] === "|" && text.startsWith("\\|", at)) return [2, 1];
  return text[at] === drawn[into] ? [1, 1] : null;
}

// Where the drawn character at `into` is written at or after `at`, past characters not drawn; null
// where it is drawn from no character (a direction closer, a note's last blank).
function written_from(text: string, at: number, drawn: string, into: number, kind: Kind): number | null {
  for (let ahead = at; ; ahead += 1) {
    if (step(text, ahead, drawn, into, kind)) return ahead;
    if (kind === "code" || kind === "plain" || !NOT_DRAWN.has(text[ahead])) return null;
  }
}

// A code block's line drawn from `into` is the end of its line written from `at`: what goes before
// is the line's indent and its containers' marks.
function aligned(text: string, at: number, drawn: string, into: number): number {
  let end = into;
  while (end < drawn.length && !is_line_end(drawn[end])) end += 1;
  const line_end = line_at(text, at).end;
  return Math.max(at, line_end - (end - into));
}

const line_starts_at = (drawn: string, into: number) =>
  into === 0 || (is_line_end(drawn[into - 1]) && !(drawn[into - 1] === "\r" && drawn[into] === "\n"));

/** Where in `text` the point `upto` characters into the drawn characters `drawn` falls, they being
 *  drawn from `text` on from `from` as `kind` draws: a selection's start just before the character
 *  drawn there is written, its end just after the one before it. */
export function written_at(text: string, from: number, drawn: string, upto: number, kind: Kind, side: Side): number {
  let at = from;
  const align = (into: number) => {
    if (kind === "code" && line_starts_at(drawn, into)) at = aligned(text, at, drawn, into);
  };
  for (let into = 0; into < upto;) {
    align(into);
    const found = written_from(text, at, drawn, into, kind);
    if (found === null) {
      into += 1;
      continue;
    }
    const [written, made] = step(text, found, drawn, into, kind)!;
    at = found + written;
    into += made;
  }
  if (side === "end" || upto >= drawn.length) return at;
  align(upto);
  return written_from(text, at, drawn, upto, kind) ?? at;
}

/** Where in `text` a point `offset` characters into the placed text `placed` falls. */
export function placed_offset(text: string, placed: Placed, offset: number, side: Side): number {
  const { node, at, stands_for } = placed;
  if (stands_for !== undefined) return offset === 0 ? at : at + stands_for;
  return written_at(text, at, node.data, offset, kind_of(placed), side);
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
