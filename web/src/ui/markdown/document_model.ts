// What the reader gives the page to draw, in whichever way it read the text. The words for the
// text's parts, used the same way in every file of this folder:
// - text: the whole Markdown string from the service; copy and export take it as it came.
// - block: one top-level element of a reading (a paragraph, a heading, a table, a list, ...), or a
//   run of the text `[from, to)` drawn as the plain text it is.
// - row: an item of a long list, a row of a long table, a line of a long code block or a note of the
//   footnotes' list: a block that long is drawn a run of its rows at a time.
// - unit: what the page draws or holds the room of, at a time, from one offset of the text to the
//   next: of a text read whole, whole blocks or a run of one long block's rows, of about
//   `UNIT_CHARS`; of a text read a piece at a time, a run of its lines of about as many
//   (`units.ts`), a block drawn in the unit it begins in.
// - piece: what the reader reads at a time when the text is not read whole (too long or too slow):
//   the text is cut ahead of reading at block boundaries (after a heading line as before one), or
//   between the items of a long list, the rows of a long table, the lines of long code, the
//   definitions of a long run of them or the paragraphs of a long note's body (`piece_cutter.ts`),
//   each piece within its own deadline. A text read whole is one piece.
// - line: a text's characters up to a line end, "\r\n", a lone "\r" or "\n" (`line_ends.ts`).
// This file holds the words and the types; what works on them lives beside it (`units.ts`,
// `drawn_html.ts`, `line_ends.ts`).
import type { ElementContent } from "hast";

/** Where the text is cut: the start of every piece, and of every unit, each list ending with the
 *  text's end (a long list of notes takes units of its own after it). */
export type Cut = { pieces: number[]; units: number[] };

/** What a piece draws: HTML blocks, each in the unit its source begins in, and runs of the text
 *  `[from, to)` drawn as the plain text they are. */
export type DrawnBlock = { unit: number; html: ElementContent } | { from: number; to: number };

/** A heading of levels 1 to 3 as the chapter list shows it, in the unit that draws it, and its place
 *  among that unit's such headings. */
export type Chapter = { label: string; unit: number; nth: number };
