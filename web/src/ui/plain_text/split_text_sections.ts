import { codes } from "micromark-util-symbol";
import { LINES_PER_LOOK } from "../limits";
import { line_at } from "./line_ends";
import { atx_line, closes, FENCE_OPEN, HEADING_MARK, is_fence_mark, line_lead } from "../markdown/markdown_syntax";

export type TextSection = { label: string; start: number; end: number };

type Heading = { level: number; title: string; start: number; label: string };

// A line that is all bold text is taken for a heading of the second level.
const BOLD_LINE = /^\*\*([^*]+)\*\*\s*$/;

function heading_of(content: string): { level: number; title: string } | undefined {
  const atx = atx_line(content);
  if (atx) {
    const title = atx.label.trim();
    if (title !== "") return { level: atx.level, title };
  }
  const bold = BOLD_LINE.exec(content);
  if (bold && bold[1].trim() !== "") return { level: 2, title: bold[1].trim() };
  return undefined;
}

/** A walk through a text's lines that finds its sections a part at a time. */
export type SectionFinder = {
  /** Walks on until `stop()` says so (asked every few hundred lines) or the text ends; true once
   *  the whole text has been walked. */
  walk(stop: () => boolean): boolean;
  /** The sections of a text walked through: one per heading, a section holding its sub-sections;
   *  none for a text with fewer than two headings. Offsets count every character, line ends
   *  included. */
  sections(): TextSection[];
};

/** Cuts a Markdown text into copyable sections, walked a part at a time. */
export function section_finder(text: string): SectionFinder {
  const headings: Heading[] = [];
  const open: Heading[] = [];
  let fence: string | undefined;
  let offset = 0;

  function take_line() {
    const { start, end, next } = line_at(text, offset);
    offset = next;
    // Only a line led by a fence mark, a hash or a star can open or close a fence or be a heading, so
    // no other is read further.
    const lead = line_lead(text, start);
    const marks_fence = is_fence_mark(lead);
    if (!marks_fence && (fence !== undefined || (lead !== HEADING_MARK && lead !== codes.asterisk))) return;
    const content = text.slice(start, end);
    if (fence !== undefined) {
      if (closes(fence, content)) fence = undefined;
      return;
    }
    const opening = FENCE_OPEN.exec(content);
    if (opening) {
      fence = opening[1];
      return;
    }
    const found = heading_of(content);
    if (!found) return;
    while (open.length > 0 && open[open.length - 1].level >= found.level) open.pop();
    const heading = { ...found, start, label: [...open.map((entry) => entry.title), found.title].join(" / ") };
    open.push(heading);
    headings.push(heading);
  }

  return {
    walk(stop) {
      while (offset < text.length) {
        for (let line = 0; line < LINES_PER_LOOK && offset < text.length; line += 1) take_line();
        if (offset < text.length && stop()) return false;
      }
      return true;
    },
    sections() {
      if (headings.length < 2) return [];
      const sections: TextSection[] = [];
      if (text.slice(0, headings[0].start).trim() !== "") {
        sections.push({ label: "开头说明", start: 0, end: headings[0].start });
      }
      // A section ends where the next heading of its level or a higher one starts: walking back from
      // the end, a stack holds the nearest later heading of each level.
      const ends: number[] = [];
      const later: Heading[] = [];
      for (let index = headings.length - 1; index >= 0; index -= 1) {
        const heading = headings[index];
        while (later.length > 0 && later[later.length - 1].level > heading.level) later.pop();
        ends[index] = later.length > 0 ? later[later.length - 1].start : text.length;
        later.push(heading);
      }
      headings.forEach((heading, index) =>
        sections.push({ label: heading.label, start: heading.start, end: ends[index] }),
      );
      return sections;
    },
  };
}

/** The sections of a text (`SectionFinder.sections`), walked at once. */
export function split_text_sections(text: string): TextSection[] {
  const finder = section_finder(text);
  finder.walk(() => false);
  return finder.sections();
}
