// One unit of a text as read (`document_model.ts`): the blocks of its piece that
// begin in it, and the runs of plain text that reach into it, in order. Every drawn text has its
// direction controls closed at its lines' ends; copying and export take the text as it came.
import type { ElementContent, Root } from "hast";
import type { ReactNode } from "react";
import type { Components } from "react-markdown";
import { confine_direction_marks } from "./direction_marks";
import { range_of, type Cut, type DrawnBlock } from "./document_model";
import { html_tree_to_react } from "./html_to_react";

// A paragraph of the text as it is written, its lines kept.
export function plain_paragraph(text: string): ElementContent | null {
  const trimmed = text.replace(/^(?:[ \t]*\r?\n)+|(?:\r?\n[ \t]*)+$/g, "");
  if (trimmed === "") return null;
  const lines: ElementContent[] = [];
  confine_direction_marks(trimmed)
    .split(/\r?\n|\r/)
    .forEach((line, index) => {
      if (index > 0) lines.push({ type: "element", tagName: "br", properties: {}, children: [] });
      lines.push({ type: "text", value: line });
    });
  return { type: "element", tagName: "p", properties: {}, children: lines };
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
    else add(plain_paragraph(text.slice(Math.max(block.from, from), Math.min(block.to, to))));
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
