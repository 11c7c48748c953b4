// The texts the memory bench reads: a few shapes of report, each cut at a block's end to a given
// number of characters.

import { runText } from "../deep_result/cases.mjs";
import {
  everydayRuns,
  nestedListRuns,
  notedReport,
  shortSectionsRuns,
  tableRuns,
} from "../deep_result/shapes.mjs";

/** The characters read, in each shape. */
export const SIZES = [250_000, 500_000, 1_000_000];

const MADE_BYTES = 8 << 20;
// A text of paragraphs with notes and references takes about this many bytes a character.
const NOTED_BYTES_PER_CHAR = 1.73;
/** Each shape's runs for a text of about `chars` characters: made long enough and cut, or (notes
 *  and references, whose definitions close the text) made to the size. */
export const SHAPES = {
  "everyday sections": () => everydayRuns(16_000, MADE_BYTES),
  "short sections": () => shortSectionsRuns(MADE_BYTES),
  "a table": () => tableRuns(120_000),
  "notes and references": (chars) =>
    notedReport(Math.round(chars * NOTED_BYTES_PER_CHAR)).runs,
  "a list with nested items": () => nestedListRuns(200_000),
};

/** The shape's text, cut to at most `chars` characters at a line end where it is longer (a table
 *  or a list stays one block, the others end at a blank line). */
export function textOf(shape, chars) {
  const text = SHAPES[shape](chars).map(runText).join("");
  if (text.length <= chars) return text;
  const blank = text.lastIndexOf("\n\n", chars);
  const end = blank > chars / 2 ? blank : text.lastIndexOf("\n", chars);
  // A string of its own, not a slice that holds the whole made text.
  return Buffer.from(text.slice(0, end + 1), "utf16le").toString("utf16le");
}
