// One unit of a text as read (`document_model.ts`): the blocks of its piece that
// begin in it, and the runs of plain text that reach into it, in order. Every drawn text has its
// direction controls closed at its lines' ends; copying and export take the text as it came.
import type { ElementContent, Root } from "hast";
import type { ReactNode } from "react";
import type { Components } from "react-markdown";
import { RUN_CHARS } from "../limits";
import { confine_direction_marks } from "./direction_marks";
import { range_of, type Cut, type DrawnBlock } from "./document_model";
import { html_tree_to_react } from "./html_to_react";
import { plain_run_tree } from "../plain_run_tree";
import { plain_runs } from "../plain_runs";

const LEADING_BLANK_LINES = /^(?:[ \t]*(?:\r\n|\r|\n))+/;
const TRAILING_BLANK_LINES = /(?:(?:\r\n|\r|\n)[ \t]*)+$/;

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

/** The HTML tree of unit `unit` of `text`, from its piece's drawing. */
export function unit_tree(text: string, cut: Cut, unit: number, blocks: readonly DrawnBlock[]): Root {
  const from = cut.units[unit];
  const to = cut.units[unit + 1];
  const children: ElementContent[] = [];
  const add = (node: ElementContent | null) => {
    if (!node) return;
    if (children.length) children.push({ type: "text", value: "\n" });
    children.push(node);
  };
  for (const block of blocks_of(cut, blocks, unit)) {
    if ("html" in block) add(block.html);
    else add(plain_block(text, Math.max(block.from, from), Math.min(block.to, to), block.from, block.to));
  }
  return { type: "root", children };
}

/** Unit `unit` drawn with `components`. */
export function draw_unit(
  text: string,
  cut: Cut,
  unit: number,
  blocks: readonly DrawnBlock[],
  components: Partial<Components>,
): ReactNode {
  return html_tree_to_react(unit_tree(text, cut, unit, blocks), components);
}
