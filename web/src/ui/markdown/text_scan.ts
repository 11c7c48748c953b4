// A quick look at a whole text without reading it, for a text read a piece at a time: its headings
// of levels 1 to 3 at the margin (ATX, and setext under a paragraph), outside fenced code and HTML
// blocks, and how many notes it defines at the margin. The chapters it gives stand until the index
// of the whole text (`markdown_index.ts`) gives them as the reader draws them.
import { lines_of } from "../plain_text/line_ends";
import type { Chapter } from "./document_model";
import {
  atx_heading,
  BLANK,
  closes,
  LIST_ITEM,
  NOTE_DEFINITION,
  opened_by,
  opens_short_html,
  OWN_BLOCK,
  setext_level,
  TABLE_ROW_START,
  type Open,
} from "./markdown_syntax";
import { range_of } from "./units";

export type TextScan = { headings: Array<{ at: number; label: string }>; notes: number };

// What marks a heading's text drops in the quick look: emphasis, code and link marks.
const MARKS = /\*\*|__|[*_`]|~~|!?\[([^\]]*)\]\([^)]*\)/g;
const label_of = (text: string) => text.replace(MARKS, (_, link?: string) => link ?? "").trim() || "正文";

/** The headings and notes of `text`, in one walk of its lines. */
export function scan_text(text: string): TextScan {
  const headings: TextScan["headings"] = [];
  let notes = 0;
  let open: Open = null;
  // The paragraph's lines so far, and where it begins.
  let paragraph: { at: number; lines: string[] } | null = null;
  for (const { start, end } of lines_of(text)) {
    const line = text.slice(start, end);
    if (open !== null) {
      if (closes(open, line)) open = null;
      continue;
    }
    const heading = atx_heading(line);
    const level = paragraph ? setext_level(line) : 0;
    if (heading) {
      headings.push({ at: start, label: label_of(heading.label) });
      paragraph = null;
    } else if (level > 0) {
      headings.push({ at: paragraph!.at, label: label_of(paragraph!.lines.join("\n")) });
      paragraph = null;
    } else if (BLANK.test(line) || OWN_BLOCK.test(line) || TABLE_ROW_START.test(line) || LIST_ITEM.test(line)) {
      paragraph = null;
      // An HTML block that a blank line ends is over at the next blank line.
      open = opened_by(line) ?? (opens_short_html(line) ? BLANK : null);
    } else {
      if (NOTE_DEFINITION.test(line)) notes += 1;
      paragraph ??= { at: start, lines: [] };
      paragraph.lines.push(line.trim());
    }
  }
  return { headings, notes };
}

/** The scanned headings as chapters: each in the unit that holds it, and its place among the unit's. */
export function scanned_chapters(scan: TextScan, units: readonly number[]): Chapter[] {
  const counts = new Map<number, number>();
  return scan.headings.map(({ at, label }) => {
    const unit = range_of(units, at);
    const nth = counts.get(unit) ?? 0;
    counts.set(unit, nth + 1);
    return { label, unit, nth };
  });
}
