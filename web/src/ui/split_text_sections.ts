import { LINES_PER_LOOK } from "./limits";
import { CARRIAGE_RETURN } from "./line_ends";

export type TextSection = { label: string; start: number; end: number };

type Heading = { level: number; title: string; start: number; label: string };

const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})/;
const ATX_HEADING = /^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$/;
const BOLD_LINE = /^\*\*([^*]+)\*\*\s*$/;
const SPACE = 0x20;
const HASH = 0x23;
const STAR = 0x2a;
const BACKTICK = 0x60;
const TILDE = 0x7e;

function closes_fence(content: string, fence: string): boolean {
  const match = /^ {0,3}(`+|~+)\s*$/.exec(content);
  return match !== null && match[1][0] === fence[0] && match[1].length >= fence.length;
}

function heading_of(content: string): { level: number; title: string } | undefined {
  const atx = ATX_HEADING.exec(content);
  if (atx) {
    const title = atx[2].trim();
    if (title !== "") return { level: atx[1].length, title };
  }
  const bold = BOLD_LINE.exec(content);
  if (bold && bold[1].trim() !== "") return { level: 2, title: bold[1].trim() };
  return undefined;
}

// The first character of the line at `start` after at most three spaces: only a line led by a fence
// mark, a hash or a star can open or close a fence or be a heading, so no other is read further.
function lead_of(text: string, start: number): number {
  let at = start;
  while (at < start + 3 && text.charCodeAt(at) === SPACE) at += 1;
  return text.charCodeAt(at);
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
    const start = offset;
    const line_feed = text.indexOf("\n", start);
    const end = line_feed === -1 ? text.length : line_feed;
    offset = line_feed === -1 ? text.length : line_feed + 1;
    const lead = lead_of(text, start);
    const marks_fence = lead === BACKTICK || lead === TILDE;
    if (!marks_fence && (fence !== undefined || (lead !== HASH && lead !== STAR))) return;
    // A line's content leaves out its line feed and a carriage return before it.
    const content = text.slice(
      start,
      line_feed !== -1 && end > start && text.charCodeAt(end - 1) === CARRIAGE_RETURN ? end - 1 : end,
    );
    if (fence !== undefined) {
      if (closes_fence(content, fence)) fence = undefined;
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
