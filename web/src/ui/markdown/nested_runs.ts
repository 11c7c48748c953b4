// A block quote or list that reaches over many units, drawn in runs of one unit each as a long list is
// drawn in runs of its items: each run is the block's element holding what of it begins in that unit,
// down through the quotes, lists and items inside it to the blocks that begin there; each run but the
// first marked as going on from the one before, each but the last as going on after. So no such block
// is one element of more than a unit, however its parts nest (a quote holding a list, one item holding
// a long list). An item in runs is numbered once: its later runs are marked as going on and draw no
// number, and a numbered list's run starts at the number of its first item.
import type { Element, ElementContent } from "hast";
import type { Blockquote, List, Nodes, Table } from "mdast";

/** A part of a drawn block, in the unit it is drawn in. */
export type UnitRun = { unit: number; html: ElementContent };

const NESTING = /^(?:blockquote|ul|ol|li)$/;
// What a quote, list or item holds as blocks; the rest is a tight item's text, which stays whole, in
// the unit where it begins, with the blocks' line ends.
const BLOCK = /^(?:blockquote|ul|ol|li|p|pre|table|hr|div|section|h\d)$/;

const is_element = (node: ElementContent | undefined): node is Element => node?.type === "element";

// Where the first character drawn from the text in `node` is, if any.
function first_place(node: ElementContent): number | undefined {
  if (node.type === "text") return node.data?.at;
  if (node.type !== "element") return undefined;
  for (const child of node.children) {
    const at = first_place(child);
    if (at !== undefined) return at;
  }
  return undefined;
}

type Part = { unit: number; nodes: ElementContent[] };

/** `html`, drawn in unit `unit` where it begins, in runs of one unit each (`unit_at`: the unit a
 *  place of the text is in); itself alone where it lies in one unit. */
export function unit_runs(html: ElementContent, unit: number, unit_at: (at: number) => number): UnitRun[] {
  if (!is_element(html) || !NESTING.test(html.tagName)) return [{ unit, html }];
  const parts: Part[] = [];
  let at = unit;
  let text_open = false;
  for (const child of html.children) {
    const block = is_element(child) && BLOCK.test(child.tagName);
    if (!block && text_open) {
      parts.at(-1)!.nodes.push(child);
      continue;
    }
    const place = first_place(child);
    if (place !== undefined) at = Math.max(at, unit_at(place));
    text_open = !block;
    if (block) for (const run of unit_runs(child, at, unit_at)) parts.push({ unit: run.unit, nodes: [run.html] });
    else parts.push({ unit: at, nodes: [child] });
    at = parts.at(-1)!.unit;
  }
  if (parts.every((part) => part.unit === unit)) return [{ unit, html }];
  const groups: Part[] = [];
  for (const part of parts) {
    if (groups.at(-1)?.unit === part.unit) groups.at(-1)!.nodes.push(...part.nodes);
    else groups.push({ unit: part.unit, nodes: [...part.nodes] });
  }
  // The items begun in the runs before.
  let items = 0;
  return groups.map(({ unit: run_unit, nodes }, index) => {
    const properties = { ...html.properties };
    if (index > 0) properties.dataContinues = true;
    if (index + 1 < groups.length) properties.dataContinued = true;
    const own = nodes.filter(is_element).filter((node) => node.tagName === "li");
    const goes_on = own[0]?.properties.dataContinues === true;
    if (html.tagName === "ol" && index > 0)
      properties.start = Number(html.properties.start ?? 1) + items - (goes_on ? 1 : 0);
    items += own.length - (goes_on ? 1 : 0);
    return { unit: run_unit, html: { ...html, properties, children: nodes } };
  });
}

/** Where the rows of a table, or the blocks a list or quote holds, begin (`offset`), down through the
 *  lists, items and quotes in it: where a unit may begin inside the block. */
export function* inner_starts(node: Table | List | Blockquote, offset: (node: Nodes) => number): Generator<number> {
  for (const child of node.children) {
    yield offset(child);
    if (child.type === "list" || child.type === "blockquote") yield* inner_starts(child, offset);
    else if (child.type === "listItem") for (const held of child.children) yield* nested(held, offset);
  }
}

function* nested(node: Nodes, offset: (node: Nodes) => number): Generator<number> {
  yield offset(node);
  if (node.type === "list" || node.type === "blockquote") yield* inner_starts(node, offset);
}
