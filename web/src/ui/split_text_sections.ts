export type TextSection = { label: string; start: number; end: number };

type Heading = { level: number; title: string; start: number; label: string };

const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})/;
const ATX_HEADING = /^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$/;
const BOLD_LINE = /^\*\*([^*]+)\*\*\s*$/;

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

// Cuts a Markdown text into copyable sections, one per heading; a section holds its
// sub-sections. Offsets count every character, line ends included.
export function split_text_sections(text: string): TextSection[] {
  const headings: Heading[] = [];
  const open: Heading[] = [];
  let fence: string | undefined;
  let offset = 0;
  for (const line of text.match(/[^\n]*\n|[^\n]+$/g) ?? []) {
    const content = line.replace(/\r?\n$/, "");
    const start = offset;
    offset += line.length;
    if (fence !== undefined) {
      if (closes_fence(content, fence)) fence = undefined;
      continue;
    }
    const opening = FENCE_OPEN.exec(content);
    if (opening) {
      fence = opening[1];
      continue;
    }
    const found = heading_of(content);
    if (!found) continue;
    while (open.length > 0 && open[open.length - 1].level >= found.level) open.pop();
    const heading = { ...found, start, label: [...open.map((entry) => entry.title), found.title].join(" / ") };
    open.push(heading);
    headings.push(heading);
  }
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
  headings.forEach((heading, index) => sections.push({ label: heading.label, start: heading.start, end: ends[index] }));
  return sections;
}
