// What is read off the HTML a reading draws: its chapters, its size, and the footnotes' section cut
// into runs of its notes.
import type { Element, ElementContent, Nodes as HtmlNodes } from "hast";
import type { Chapter, DrawnBlock } from "./document_model";

const CHAPTER_TAGS = new Set(["h1", "h2", "h3"]);

export function text_of(node: HtmlNodes): string {
  if (node.type === "text") return node.value;
  return "children" in node ? node.children.map(text_of).join("") : "";
}

// A heading kept from view (the footnotes' heading, class `sr-only`) is no chapter.
function chapter_headings(node: HtmlNodes, found: Element[] = []): Element[] {
  if (node.type === "element" && CHAPTER_TAGS.has(node.tagName)) {
    const classes = node.properties.className;
    if (!(Array.isArray(classes) && classes.includes("sr-only"))) found.push(node);
  }
  if ("children" in node) for (const child of node.children) chapter_headings(child, found);
  return found;
}

const is_element = (node: ElementContent): node is Element => node.type === "element";

/** The footnotes' section in `runs` runs of its items, each run but the first continuing the one
 *  before (the heading stays with the first), each but the last continued. */
export function split_section(section: Element, runs: number): Element[] {
  const list = section.children.find((child) => is_element(child) && child.tagName === "ol") as Element | undefined;
  if (!list || runs <= 1) return [section];
  const items = list.children.filter(is_element);
  const per = Math.ceil(items.length / runs);
  const split: Element[] = [];
  for (let from = 0; from < items.length; from += per) {
    const run = items
      .slice(from, from + per)
      .flatMap((item): ElementContent[] => [{ type: "text", value: "\n" }, item]);
    const ordered: Element = { ...list, properties: from ? { ...list.properties, start: from + 1 } : list.properties };
    ordered.children = [...run, { type: "text", value: "\n" }];
    const properties = { ...section.properties };
    if (from > 0) properties.dataContinues = true;
    if (from + per < items.length) properties.dataContinued = true;
    const heading = from ? [] : section.children.slice(0, section.children.indexOf(list));
    split.push({ ...section, properties, children: [...heading, ordered, { type: "text", value: "\n" }] });
  }
  return split;
}

/** The elements of `node`, itself among them. */
export function count_elements(node: HtmlNodes): number {
  if (node.type !== "element") return 0;
  let count = 1;
  for (const child of node.children) count += count_elements(child);
  return count;
}

/** The chapters of the drawn blocks: their headings of levels 1 to 3, in order. */
export function chapters_of(blocks: readonly DrawnBlock[]): Chapter[] {
  const chapters: Chapter[] = [];
  const counts = new Map<number, number>();
  for (const block of blocks) {
    if (!("html" in block)) continue;
    for (const heading of chapter_headings(block.html)) {
      const nth = counts.get(block.unit) ?? 0;
      counts.set(block.unit, nth + 1);
      chapters.push({ label: text_of(heading).trim() || "正文", unit: block.unit, nth });
    }
  }
  return chapters;
}
