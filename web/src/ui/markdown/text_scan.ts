// A quick look at a whole text without reading it, for a text read a piece at a time: its headings
// of levels 1 to 3 at the margin (ATX, and setext under a paragraph), outside fenced code and HTML
// blocks, and how many notes it defines at the margin. The chapters it gives stand until the index
// of the whole text (`markdown_index.ts`) gives them as the reader draws them.
import { is_line_end, line_at, LINE_END } from "../plain_text/line_ends";
import type { Chapter } from "./document_model";
import {
  atx_heading,
  BLANK,
  closes,
  line_lead,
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

// The characters that may lead a line (after up to three spaces) that is more than a paragraph's
// line: a heading, its underline, a quote, HTML, a fence, indented code, a table's row, a list item
// or a note's definition. A line led by any other is a paragraph's line, and one led by its end is
// blank: either is taken without being read further, so that a text of many short lines is scanned
// at the cost of its length.
const LEADS_MORE = new Set(Array.from("#=-><`~|+*[0123456789", (char) => char.charCodeAt(0)));
const leads_paragraph = (lead: number) => lead > 0x20 && !LEADS_MORE.has(lead);
// The text's end reads as NaN.
const leads_nothing = (lead: number) => Number.isNaN(lead) || is_line_end(lead);

type Paragraph = { at: number; end: number };

// The paragraph with the line `[start, end)`, its last so far.
function goes_on(paragraph: Paragraph | null, start: number, end: number): Paragraph {
  if (!paragraph) return { at: start, end };
  paragraph.end = end;
  return paragraph;
}

/** The headings and notes of `text`, in one walk of its lines. */
export function scan_text(text: string): TextScan {
  const headings: TextScan["headings"] = [];
  let notes = 0;
  let open: Open = null;
  // The paragraph so far: where it begins and where its last line ends.
  let paragraph: Paragraph | null = null;
  for (let next = 0; next < text.length;) {
    const start = next;
    const line_end = line_at(text, start);
    const { end } = line_end;
    next = line_end.next;
    if (open !== null) {
      if (closes(open, text.slice(start, end))) open = null;
      continue;
    }
    const lead = line_lead(text, start);
    if (leads_nothing(lead)) {
      paragraph = null;
      continue;
    }
    if (leads_paragraph(lead)) {
      paragraph = goes_on(paragraph, start, end);
      continue;
    }
    const line = text.slice(start, end);
    const heading = atx_heading(line);
    const level = paragraph ? setext_level(line) : 0;
    if (heading) {
      headings.push({ at: start, label: label_of(heading.label) });
      paragraph = null;
    } else if (paragraph && level > 0) {
      headings.push({ at: paragraph.at, label: paragraph_label(text, paragraph) });
      paragraph = null;
    } else if (BLANK.test(line) || OWN_BLOCK.test(line) || TABLE_ROW_START.test(line) || LIST_ITEM.test(line)) {
      paragraph = null;
      // An HTML block that a blank line ends is over at the next blank line.
      open = opened_by(line) ?? (opens_short_html(line) ? BLANK : null);
    } else {
      if (NOTE_DEFINITION.test(line)) notes += 1;
      paragraph = goes_on(paragraph, start, end);
    }
  }
  return { headings, notes };
}

// A paragraph's lines, each trimmed, as a heading's label.
const paragraph_label = (text: string, { at, end }: Paragraph) =>
  label_of(
    text
      .slice(at, end)
      .split(LINE_END)
      .map((line) => line.trim())
      .join("\n"),
  );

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
