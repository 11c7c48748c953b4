// One unit of a text as read (`document_model.ts`): the blocks of its piece that
// begin in it, and the runs of plain text that reach into it, in order. Every drawn text has its
// direction controls closed at its lines' ends; copying and export take the text as it came.
import type { Element, ElementContent, Root } from "hast";
import { RUN_CHARS } from "../limits";
import { confine_direction_marks } from "./direction_marks";
import { LINE_END_SOURCE } from "../plain_text/line_ends";
import type { Cut, DrawnBlock } from "./document_model";
import { element } from "./html_parts";
import { plain_run_tree } from "../plain_text/plain_run_tree";
import { plain_runs } from "../plain_text/plain_runs";
import { range_of } from "./units";

const LEADING_BLANK_LINES = /* @__PURE__ */ new RegExp(`^(?:[ \\t]*(?:${LINE_END_SOURCE}))+`);
const TRAILING_BLANK_LINES = /* @__PURE__ */ new RegExp(`(?:(?:${LINE_END_SOURCE})[ \\t]*)+$`);

/** `text[from, to)`, of a block `[block_from, block_to)` drawn as the plain text it is, in runs of
 *  lines as a plain text is drawn anywhere (`plain_run_tree`), the block's blank lines at either end
 *  left out; its direction controls are closed at its lines' ends. */
export function plain_block(
  text: string,
  from: number,
  to: number,
  block_from = from,
  block_to = to,
): ElementContent | null {
  const span = text.slice(from, to);
  const start = from + (from === block_from ? (LEADING_BLANK_LINES.exec(span)?.[0].length ?? 0) : 0);
  const end = Math.max(to - (to === block_to ? (TRAILING_BLANK_LINES.exec(span)?.[0].length ?? 0) : 0), start);
  if (start === end) return null;
  const runs = plain_runs(text, RUN_CHARS, start, end).map((run) =>
    plain_run_tree(text, run, {}, confine_direction_marks),
  );
  return { type: "element", tagName: "div", properties: { className: ["cv-plain-text"] }, children: runs };
}

// A drawing's blocks by the unit each reaches into, in order, made once per drawing: a unit is drawn
// from its own blocks, however many the drawing holds.
const by_unit = new WeakMap<readonly DrawnBlock[], Map<number, DrawnBlock[]>>();

function blocks_of(cut: Cut, blocks: readonly DrawnBlock[], unit: number): readonly DrawnBlock[] {
  let units = by_unit.get(blocks);
  if (!units) {
    units = new Map();
    const add = (at: number, block: DrawnBlock) => {
      const list = units!.get(at);
      if (list) list.push(block);
      else units!.set(at, [block]);
    };
    for (const block of blocks) {
      if ("html" in block) add(block.unit, block);
      else {
        for (let at = range_of(cut.units, block.from); at + 1 < cut.units.length && cut.units[at] < block.to; at += 1) {
          add(at, block);
        }
      }
    }
    by_unit.set(blocks, units);
  }
  return units.get(unit) ?? [];
}

const SEAM = "cv-unit-seam";

const goes_on = (last: DrawnBlock, first: DrawnBlock) =>
  "html" in first
    ? first.html.type === "element" && Boolean(first.html.properties.dataContinues)
    : !("html" in last) && last.to >= first.from;

// A unit is a box of its own (results.css), so the margins of the blocks on either side of its start
// cannot collapse as they do in one box. The block before it is drawn again first, empty and unseen
// (`cv-unit-seam`): its bottom margin, as the stylesheet gives that block wherever it is shown, and
// the unit's first block's top margin collapse into the gap the whole drawing has, whatever the two
// blocks are. None where the first block goes on with the one before (a run of a long block).
function seam_before(last: DrawnBlock | undefined, first: DrawnBlock | undefined): Element | null {
  if (!last || !first || goes_on(last, first)) return null;
  if (!("html" in last)) return element("div", [], { className: ["cv-plain-text", SEAM] });
  if (last.html.type !== "element") return null;
  const { tagName, properties } = last.html;
  const own = Array.isArray(properties.className) ? properties.className : [];
  return element(tagName, [], { className: [...own, SEAM], ariaHidden: "true" });
}

/** The HTML tree of unit `unit` of `text`, from its piece's drawing, after the block that ends the
 *  unit before it, from `before`, the drawing of that unit's piece, where it is read. */
export function unit_tree(
  text: string,
  cut: Cut,
  unit: number,
  blocks: readonly DrawnBlock[],
  before?: readonly DrawnBlock[],
): Root {
  const from = cut.units[unit];
  const to = cut.units[unit + 1];
  const children: ElementContent[] = [];
  const add = (node: ElementContent | null) => {
    if (!node) return;
    if (children.length) children.push({ type: "text", value: "\n" });
    children.push(node);
  };
  const own = blocks_of(cut, blocks, unit);
  if (unit > 0 && before) add(seam_before(blocks_of(cut, before, unit - 1).at(-1), own[0]));
  for (const block of own) {
    if ("html" in block) add(block.html);
    else add(plain_block(text, Math.max(block.from, from), Math.min(block.to, to), block.from, block.to));
  }
  return { type: "root", children };
}
