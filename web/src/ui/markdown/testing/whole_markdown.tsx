// What the texts of the tests are drawn as: the whole text read at once, in the test's own thread,
// and the same text read as the page reads it (`whole_reading.ts`). The whole
// text's named character references are decoded as before the reader moved to a worker: each name
// the reader asks about by a DOM element of its own (the decoder's form for pages).
import type { Element, ElementContent, Root, Text } from "hast";
import type { ReactNode } from "react";
import type { Components } from "react-markdown";
// The decoder's form for pages is no export of its package; it is the one the page used to read with.
import { decodeNamedCharacterReference as decode_in_dom } from "../../../../node_modules/decode-named-character-reference/index.dom.js";
import { confine_direction_marks } from "../direction_marks";
import { html_tree_to_react } from "../html_to_react";
import { deep_marks, flatten, read_as_markdown, unflatten, within_markdown_limits } from "../within_limits";
import { held_for_size } from "../block_size";
import { markdown_pieces } from "./pieces";
import type { Chapter, Cut, DrawnBlock } from "../document_model";
import { add_to_journal, empty_journal } from "../index_journal";
import { markdown_reader_host } from "../reader_host";
import { read_markdown } from "./tree_html";
import { take_named_references } from "../named_references";
import { reference_names } from "../named_references";
import { decode_names_in_page } from "../names_in_page";
import { plain_block, unit_tree } from "../unit_drawing";
import { safe_components } from "../MarkdownUnit";

// Any name the reader asks about, decoded by the DOM.
class DecodedInDom extends Map<string, string | false> {
  override get(name: string): string | false {
    return decode_in_dom(name);
  }
}

// `text` read as the reader reads it: the marks nested past the bound read as text.
function read_flat(text: string): Root {
  const marks = deep_marks(text);
  const tree = read_markdown(confine_direction_marks(flatten(text, marks)));
  unflatten(tree, marks.map((mark) => text[mark]).join(""));
  return tree;
}

/** The HTML tree of the whole text read at once; a block beyond the Markdown limits, or a run held
 *  for its size (`held_for_size`), as plain text. */
export function markdown_to_html_tree(text: string): Root {
  take_named_references(new DecodedInDom());
  if (within_markdown_limits(text) && held_for_size(text).length === 0) return read_flat(text);
  const blocks = markdown_pieces(text, 1);
  if (blocks.length === 1) {
    if (!read_as_markdown(text)) return { type: "root", children: as_plain(text) };
    // The runs held for their size as plain text, what lies between them read as Markdown.
    const children: ElementContent[] = [];
    let at = 0;
    for (const [from, to] of held_for_size(text)) {
      if (from > at) children.push(...(read_flat(text.slice(at, from)).children as ElementContent[]));
      children.push(...as_plain(text.slice(from, to)));
      at = to;
    }
    if (at < text.length) children.push(...(read_flat(text.slice(at)).children as ElementContent[]));
    return { type: "root", children };
  }
  return { type: "root", children: blocks.flatMap((block) => markdown_to_html_tree(block).children) };
}

const as_plain = (text: string): ElementContent[] => {
  const paragraph = plain_block(text, 0, text.length);
  return paragraph ? [paragraph] : [];
};

/** The whole text read at once and drawn with the safe components and the caller's `elements`. */
export function safe_markdown_elements(text: string, elements?: Components): ReactNode {
  return html_tree_to_react(markdown_to_html_tree(text), safe_components(elements));
}

/** A text read a piece at a time as the page's reader reads it: its cut, each piece's drawing and
 *  its chapters; with `indexed`, once the index of the whole text is built. */
export function read_in_pieces(
  text: string,
  least?: number,
  indexed = true,
): {
  cut: Cut;
  drawings: DrawnBlock[][];
  chapters: Chapter[];
  units: Root[];
} {
  // The chapters as the index found them, as the page keeps them from its steps and what they tell.
  const journal = empty_journal();
  const host = markdown_reader_host((told) => told.kind === "indexed" && add_to_journal(journal, told.added));
  const names = decode_names_in_page(reference_names(text));
  const opened = host({ kind: "open", doc: 1, text, names, whole: false, least });
  if (opened.kind !== "open") throw new Error("not opened");
  const { cut } = opened;
  let { chapters } = opened;
  while (indexed && journal.at.phase !== "done") {
    const step = host({ kind: "index", doc: 1, pace: "steps" });
    if (step.kind === "index") add_to_journal(journal, step.added);
  }
  if (indexed) chapters = journal.chapters;
  const drawings: DrawnBlock[][] = [];
  for (let piece = 0; piece + 1 < cut.pieces.length; piece += 1) {
    const read = host({ kind: "read", doc: 1, piece });
    drawings.push(read.kind === "read" ? read.blocks : []);
  }
  return { cut, drawings, chapters, units: drawn_units(text, cut, drawings) };
}

/** The units of a text read a piece at a time, each drawn from its piece's drawing. */
export function drawn_units(text: string, cut: Cut, drawings: ReadonlyArray<readonly DrawnBlock[]>): Root[] {
  let piece = 0;
  return cut.units.slice(1).map((_, unit) => {
    while (piece + 2 < cut.pieces.length && cut.pieces[piece + 1] <= cut.units[unit]) piece += 1;
    return unit_tree(text, cut, unit, drawings[piece]);
  });
}

const is_element = (node: ElementContent | undefined): node is Element => node?.type === "element";

// Runs of a quote, list or item: the run's children follow those of the run before, a child going on
// from the last one there joined to it.
const NESTING = new Set(["blockquote", "ul", "ol", "li"]);

function join_nested(before: Element, run: Element): void {
  for (const child of run.children) {
    const last = before.children.findLast(is_element);
    if (is_element(child) && child.properties.dataContinues && last && NESTING.has(child.tagName)) {
      join_nested(last, child);
      delete last.properties.dataContinued;
    } else before.children.push(child);
  }
}

// A list, table, code block, quote or item drawn in runs, one per unit, joined again as the eye sees
// it; a table's columns, sized for its runs alone, go.
export function join_runs(children: ElementContent[]): ElementContent[] {
  const joined: ElementContent[] = [];
  for (const child of children) {
    const before = joined.findLast((node) => node.type !== "text" || node.value !== "\n");
    if (is_element(child) && child.tagName === "table") child.children = child.children.filter(not_columns);
    if (is_element(child) && child.properties.dataContinues && is_element(before)) {
      if (NESTING.has(before.tagName)) join_nested(before, child);
      else if (before.tagName === "pre") {
        // A code block's lines join its code.
        const code = before.children[0] as Element;
        const more = (child.children[0] as Element).children[0] as Text;
        (code.children[0] as Text).value += more.value;
      } else {
        // A table's rows join its body, a footnotes' section's items its list.
        const inner = (node: Element) => node.children.findLast(is_element)!;
        const into = before.tagName === "ul" || before.tagName === "ol" ? before : inner(before);
        const from = child.tagName === "ul" || child.tagName === "ol" ? child.children : inner(child).children;
        if (before.tagName === "table" && into.tagName === "thead") before.children.push(...child.children);
        else into.children.push(...from);
      }
      delete before.properties.dataContinued;
      // The line ends between the runs go with the seam.
      while (joined.at(-1) !== before) joined.pop();
      continue;
    }
    if (is_element(child)) delete child.properties.dataContinued;
    joined.push(child);
  }
  return joined;
}

// A table's columns and the line end after them.
function not_columns(node: ElementContent, index: number, all: ElementContent[]): boolean {
  if (is_element(node) && node.tagName === "colgroup") return false;
  const after = all[index - 1];
  return !(node.type === "text" && is_element(after) && after.tagName === "colgroup");
}

/** The text read a piece at a time, its units drawn one after the other. */
export function pieces_elements(text: string, least?: number, indexed = true, elements?: Components): ReactNode {
  const children = join_runs(
    read_in_pieces(text, least, indexed).units.flatMap((unit) => unit.children as ElementContent[]),
  );
  return html_tree_to_react({ type: "root", children }, safe_components(elements));
}

/** A text as the page reads it whole, each unit's tree; null where the reader reads it a piece at a
 *  time instead. */
export function read_whole_as_page(text: string): { cut: Cut; chapters: Chapter[]; units: Root[] } | null {
  // The blocks but the last batch come ahead of the reply.
  const ahead: DrawnBlock[] = [];
  const host = markdown_reader_host((message) => message.kind === "blocks" && ahead.push(...message.blocks));
  const names = decode_names_in_page(reference_names(text));
  const reply = host({ kind: "open", doc: 1, text, names, whole: true });
  if (reply.kind !== "whole") return null;
  const { cut, chapters } = reply.reading;
  const blocks = [...ahead, ...reply.reading.blocks];
  const units = cut.units.slice(1).map((_, unit) => unit_tree(text, cut, unit, blocks));
  return { cut, chapters, units };
}

/** The units of a text as the page draws them, one after the other, as one HTML tree. */
export function joined_units(units: readonly Root[]): Root {
  // Units meet as the blocks of one tree do, a line end between them.
  const children = units.flatMap((unit, index): ElementContent[] => {
    const blocks = structuredClone(unit.children) as ElementContent[];
    return index > 0 && blocks.length > 0 ? [{ type: "text", value: "\n" }, ...blocks] : blocks;
  });
  return { type: "root", children: join_runs(children) };
}
