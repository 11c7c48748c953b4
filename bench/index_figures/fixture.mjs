// The texts of the index's figures: reports with a note and a reference link in every paragraph and
// the definitions at the end (in two sizes of the same shape: one paragraph is the same in both, the
// larger has twice as many), a text of 2,000 chapters and the everyday report of 7 MiB, and the
// reports' shape short enough to be read whole, for comparison. Each case
// says what the watch checks: the last note, or how many chapters the list must hold.

import { chaptersRuns, everydayRuns, MiB } from "../deep_result/shapes.mjs";
import { textOf } from "../deep_result/cases.mjs";

const FILLER = "门店客流与复购需要持续跟进，核对价格与库存，每周复盘一次。";
// Characters of filler in a paragraph: with its note, reference and their definitions, a note
// takes some 244 characters of the text, so that 4,500 notes make 1.1 M characters.
const PARAGRAPH_FILLER = 138;

/** `notes` paragraphs, each with the note `[^n<i>]` and the reference link `[资料<i>][ref<i>]`,
 *  then the links' definitions (one run of lines, `links` of them), then the notes' (`spread`: each
 *  note's after its paragraph); `fill` characters of filler in a paragraph. */
export function notedText(
  notes,
  spread = false,
  fill = PARAGRAPH_FILLER,
  links = notes,
) {
  const filler = FILLER.repeat(Math.ceil(fill / FILLER.length)).slice(0, fill);
  const paragraphs = [];
  const definitions = [];
  for (let i = 0; i < notes; i += 1) {
    paragraphs.push(
      `第${i}段：${filler}，见[资料${i}][ref${i}]与注释[^n${i}]。\n\n`,
    );
    definitions.push(`[^n${i}]: 注释${i}，出处与说明。\n\n`);
    if (spread) paragraphs.push(definitions.pop());
  }
  const lines = Array.from(
    { length: links },
    (_, i) => `[ref${i}]: https://example.com/report/${i}\n`,
  );
  return paragraphs.join("") + lines.join("") + "\n" + definitions.join("");
}

const noted = (notes, whole = false) => ({
  name:
    `${notes.toLocaleString("en")} notes and references` +
    (whole ? ", read whole" : ""),
  text: () => notedText(notes),
  notes,
  whole,
});

const ALL_CASES = [
  noted(4_500),
  noted(2_250),
  {
    name: "2,000 chapters",
    text: () => textOf(chaptersRuns(2 * MiB, 2_000)),
    chapters: 2_000,
  },
  {
    name: "everyday report of 7 MiB",
    text: () => textOf(everydayRuns(14_000, 7 * MiB)),
    chapters: 14_000,
  },
  // The same shape short enough to be read whole, with no index: what the watch takes for drawn
  // as a whole reading draws it.
  noted(1_000, true),
  // Some 2 MiB, each note defined after its paragraph: the list of notes at its end.
  {
    name: "8,600 notes spread through the text",
    text: () => notedText(8_600, true),
    notes: 8_600,
    whole: false,
  },
  // Some 0.85 M characters of short paragraphs, whose 8,000 link definitions are one run at the end:
  // a piece slow to read.
  {
    name: "8,000 link definitions in one run at the end",
    text: () => notedText(8_000, false, 0),
    notes: 8_000,
    whole: false,
  },
  // The same with twice the definitions in its run (16,000, some 0.69 M characters of 1.2 M): a piece
  // slower than the first deadlines.
  {
    name: "16,000 link definitions in one run at the end",
    text: () => notedText(8_000, false, 0, 16_000),
    notes: 8_000,
    whole: false,
  },
];

/** The cases to run: all, or those numbered (from 1) in $INDEX_FIGURES_CASES, e.g. "1,2". */
export const CASES = process.env.INDEX_FIGURES_CASES
  ? process.env.INDEX_FIGURES_CASES.split(",").map(
      (number) => ALL_CASES[Number(number) - 1],
    )
  : ALL_CASES;

/** The two cases of one shape, the first twice the second: the index's time should be in
 *  proportion. */
export const SAME_SHAPE = [ALL_CASES[0].name, ALL_CASES[1].name];
