// What a reader sees of a drawn document, whatever it was drawn in: its tables (each table's rows in
// order, a run marked as continuing the one before being the same table), table heads, lists (with
// the number each starts at, whether it is loose and a task list; a run continuing a list must number
// on and be drawn as loose and as much a task list as the list), code boxes (a continuing run's
// code joins its box's), note marks and notes, links and chapters. Made from the HTML trees of the
// units one after the other, or from one tree drawn by any other step.
import type { Element, Nodes, Root } from "hast";

export type DocumentSummary = {
  tables: string[][];
  heads: number;
  lists: Array<{ tag: string; start: number; items: number; loose: boolean | null; tasks: boolean }>;
  codes: string[];
  note_marks: string[];
  notes: string[];
  back_links: string[];
  links: string[];
  chapters: string[];
  /** Runs that continue nothing before them, or number otherwise than the run before ends. */
  broken: string[];
};

// A text's words, less the direction controls our reader closes at line ends.
const text_of = (node: Nodes): string =>
  node.type === "text"
    ? node.value.replace(/[\u2066-\u2069]/g, "")
    : "children" in node
      ? node.children.map(text_of).join("")
      : "";

const classes = (node: Element) => {
  const found = node.properties.className;
  return Array.isArray(found) ? found.map(String) : [];
};

const is_element = (node: Nodes): node is Element => node.type === "element";

// Whether a list's items are drawn loose (their paragraphs kept), tight (their text alone), or
// neither shows (items of other blocks only).
function drawn_loose(list: Element): boolean | null {
  const items = list.children.filter((child): child is Element => is_element(child) && child.tagName === "li");
  if (items.some((item) => item.children.some((child) => is_element(child) && child.tagName === "p"))) return true;
  if (items.some((item) => item.children.some((child) => child.type === "text" && child.value.trim() !== ""))) {
    return false;
  }
  return null;
}

/** The summary of `trees`, drawn one after the other. */
export function summary_of(trees: readonly Root[]): DocumentSummary {
  const summary: DocumentSummary = {
    tables: [],
    heads: 0,
    lists: [],
    codes: [],
    note_marks: [],
    notes: [],
    back_links: [],
    links: [],
    chapters: [],
    broken: [],
  };
  // The last list begun at each depth of lists, which a run there marked as continuing continues.
  const lasts: Array<DocumentSummary["lists"][number]> = [];
  const walk = (node: Nodes, in_notes: boolean, depth = 0) => {
    if (node.type !== "element") {
      if ("children" in node) (node.children as Nodes[]).forEach((child) => walk(child, in_notes, depth));
      return;
    }
    const continues = Boolean(node.properties.dataContinues);
    const tag = node.tagName;
    if (tag === "table") {
      if (continues && summary.tables.length === 0) summary.broken.push("a table continuing nothing");
      if (!continues || summary.tables.length === 0) summary.tables.push([]);
    } else if (tag === "tr") {
      summary.tables.at(-1)!.push(text_of(node).replace(/\s+/g, " ").trim());
    } else if (tag === "thead") {
      summary.heads += 1;
    } else if (tag === "ol" && in_notes) {
      // A run of the notes' list numbers on from the notes before it.
      const start = Number(node.properties.start ?? 1);
      if (start !== summary.notes.length + 1) summary.broken.push(`a list of notes starting at ${start}`);
    } else if ((tag === "ul" || tag === "ol") && !in_notes) {
      const start = Number(node.properties.start ?? 1);
      const own = node.children.filter((child): child is Element => is_element(child) && child.tagName === "li");
      // An item going on from the run before is numbered with it.
      const goes_on = own[0]?.properties.dataContinues ? 1 : 0;
      const items = own.length - goes_on;
      const loose = drawn_loose(node);
      const tasks = classes(node).includes("contains-task-list");
      const last = lasts[depth];
      if (continues) {
        if (!last || last.tag !== tag || (tag === "ol" && last.start + last.items - goes_on !== start)) {
          summary.broken.push(`a list run starting at ${start}`);
        } else if (last.tasks !== tasks || (loose !== null && (last.loose ?? loose) !== loose)) {
          summary.broken.push(`a list run drawn ${loose ? "loose" : "tight"}${tasks ? ", of tasks" : ""}`);
        } else {
          last.items += items;
          last.loose ??= loose;
        }
      } else {
        const list = { tag, start, items, loose, tasks };
        summary.lists.push(list);
        lasts.length = depth;
        lasts.push(list);
      }
    } else if (tag === "pre") {
      const code = text_of(node).replace(/\r\n?/g, "\n");
      if (continues && summary.codes.length > 0) summary.codes[summary.codes.length - 1] += code;
      else summary.codes.push(code);
    } else if (tag === "a" && node.properties.dataFootnoteRef) {
      summary.note_marks.push(`${text_of(node)} ${String(node.properties.id)}`);
    } else if (tag === "a" && node.properties.dataFootnoteBackref !== undefined) {
      summary.back_links.push(String(node.properties.href));
    } else if (tag === "a") {
      summary.links.push(String(node.properties.href));
    } else if (tag === "li" && in_notes) {
      summary.notes.push(String(node.properties.id));
    } else if (/^h[1-3]$/.test(tag) && !classes(node).includes("sr-only")) {
      summary.chapters.push(text_of(node).trim() || "正文");
    }
    const notes = in_notes || tag === "section";
    const inner = depth + (tag === "ul" || tag === "ol" ? 1 : 0);
    node.children.forEach((child) => walk(child, notes, inner));
  };
  trees.forEach((tree) => walk(tree, false));
  return summary;
}
