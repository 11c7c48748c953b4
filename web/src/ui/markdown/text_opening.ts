// What opening a text to be read a piece at a time makes of it, each a walk of the whole text: its
// cut into pieces (`piece_cutter.ts`) and units, its quick look (`text_scan.ts`) and its outline
// (`text_outline.ts`). It is made once for a text: the page keeps it as the reader sends it, and
// hands it to a new reader's opening of the same text, so that a reader replaced after a miss walks
// none of the text again.
import { NOTES_PER_UNIT, UNIT_CHARS } from "../limits";
import type { Cut } from "./document_model";
import { markdown_piece_cut, type Continuation } from "./piece_cutter";
import { scan_text, type TextScan } from "./text_scan";
import { outline_text, type TextOutline } from "./text_outline";
import { unit_ends } from "./units";

/** The text's cut (the list of notes' own units, if any, after the text's), the pieces that continue
 *  a block, its quick look and its outline. */
export type TextOpening = { cut: Cut; continued: Map<number, Continuation>; scan: TextScan; outline: TextOutline };

/** The units many notes are listed in after the text, as a text read whole lists them; none for a
 *  list short enough to come with the last piece. */
export const notes_units = (scan: TextScan) =>
  scan.notes > NOTES_PER_UNIT ? Math.ceil(scan.notes / NOTES_PER_UNIT) : 0;

/** `text` opened, cut into pieces of at least `least` characters. */
export function open_text(text: string, least?: number): TextOpening {
  const { bounds, continued } = markdown_piece_cut(text, least, true);
  const units = [0];
  for (let piece = 0; piece + 1 < bounds.length; piece += 1) {
    units.push(...unit_ends(text, bounds[piece], bounds[piece + 1]));
  }
  if (text.length === 0) units.push(0);
  const scan = scan_text(text);
  const pieces = [...bounds];
  for (let run = 1; run <= notes_units(scan); run += 1) {
    units.push(text.length + run * UNIT_CHARS);
    pieces.push(text.length + run * UNIT_CHARS);
  }
  return { cut: { pieces, units }, continued, scan, outline: outline_text(text) };
}
