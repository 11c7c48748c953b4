// A tree's top-level blocks as HTML cut for drawing a unit at a time: a list's items, a table's rows
// and a code block's lines, and what a quote or list holds down through its quotes, lists and items
// (`nested_runs.ts`), split into runs where the unit they are in changes, each run but the first
// marked as continuing the one before, each but the last as continued; joined, the runs are the
// block. A block that goes on from the span before, or into the span after, is marked so too.
import type { Element, ElementContent } from "hast";
import type { Code, List, Nodes, RootContent, Table } from "mdast";
import { lines_of } from "../plain_text/line_ends";
import { column_widths, longest_cells, table, with_columns } from "./draw_tables";
import type { node_drawer } from "./draw_nodes";
import { text } from "./html_parts";
import { unit_runs } from "./nested_runs";
import { code_first_line } from "./node_places";

/** One block of a tree cut for drawing a unit at a time: the top-level node it came from, the unit
 *  it is drawn in, and its HTML. */
export type HtmlBlock = { node: RootContent; unit: number; html: ElementContent };

/** Where a tree's nodes are in the text: the offset of the line each begins on, of the nth line read
 *  (from 1), and the unit an offset is in. */
export type Layout = {
  offset(node: Nodes): number;
  line_offset(line: number): number;
  unit_at(at: number): number;
};

/** The first block continues a table or code block from before (its head row or fence read again
 *  before it, not drawn); the last goes on after. A table's columns sized ahead, by where it begins. */
export type Seams = {
  continues?: RootContent;
  continued?: RootContent;
  columns?: (at: number) => readonly number[] | undefined;
};

function mark(html: Element, continues: boolean, continued: boolean): Element {
  if (continues) html.properties.dataContinues = true;
  if (continued) html.properties.dataContinued = true;
  return html;
}

/** `node` drawn as HTML blocks in runs of one unit each. */
export function node_blocks(
  node: RootContent,
  draw: ReturnType<typeof node_drawer>,
  layout: Layout,
  seams: Seams = {},
): HtmlBlock[] {
  const continues = seams.continues === node;
  const continued = seams.continued === node;
  if (node.type === "table" && (node.children.length > 1 || continues || continued)) {
    return runs(node, draw, layout, continues, continued, seams.columns);
  }
  if (node.type === "code") return code_runs(node, draw, layout, continues, continued);
  if (node.type === "list" || node.type === "blockquote") {
    // What of a quote or list reaches into later units is drawn in runs, down through what it holds.
    const blocks =
      node.type === "list" && (node.children.length > 1 || continues || continued)
        ? runs(node, draw, layout, continues, continued)
        : [
            {
              node,
              unit: layout.unit_at(layout.offset(node)),
              html: mark(draw.one(node) as Element, continues, continued),
            },
          ];
    return blocks.flatMap(({ unit, html }) => unit_runs(html, unit, layout.unit_at).map((run) => ({ node, ...run })));
  }
  const drawn = draw.one(node);
  const unit = layout.unit_at(layout.offset(node));
  return (Array.isArray(drawn) ? drawn : drawn ? [drawn] : []).map((html) => ({ node, unit, html }));
}

// A list's items or a table's rows in runs of one unit each; a table in runs has its columns sized
// for all its rows. A continuing table's first row is its head read again.
function runs(
  node: List | Table,
  draw: ReturnType<typeof node_drawer>,
  layout: Layout,
  continues: boolean,
  continued: boolean,
  columns_ahead?: Seams["columns"],
): HtmlBlock[] {
  const first = continues && node.type === "table" ? 1 : 0;
  const unit_of = (index: number) => layout.unit_at(layout.offset(node.children[index]));
  const blocks: HtmlBlock[] = [];
  for (let from = first, to = first + 1; from < node.children.length; to += 1) {
    if (to < node.children.length && unit_of(to) === unit_of(from)) continue;
    const html = node.type === "list" ? draw.list(node, from, to) : table(node, draw.all, from, to);
    mark(html, from > first || continues, to < node.children.length || continued);
    blocks.push({ node, unit: unit_of(from), html });
    from = to;
  }
  if (node.type === "table" && (blocks.length > 1 || continues || continued)) {
    const columns = column_widths(columns_ahead?.(layout.offset(node)) ?? longest_cells(node));
    for (const { html } of blocks) with_columns(html as Element, columns);
  }
  return blocks;
}

// A code block's lines in runs of one unit each: joined, their code is the block's.
function code_runs(
  node: Code,
  draw: ReturnType<typeof node_drawer>,
  layout: Layout,
  continues: boolean,
  continued: boolean,
): HtmlBlock[] {
  const html = draw.one(node) as Element;
  const code = html.children[0] as Element;
  const own = [...lines_of(node.value)].map((line) => node.value.slice(line.start, line.next));
  // Code cut between spans ends with its span or its closing fence, where the reader takes off its
  // last line's end and a blank line.
  const end = node.position?.end.line ?? 1;
  const first = code_first_line(node);
  if (continues || continued) while (own.length < end - first) own.push("");
  const unit_of_line = (line: number) => layout.unit_at(layout.line_offset(first + line));
  if (!continues && !continued && (own.length === 0 || unit_of_line(0) === unit_of_line(own.length - 1))) {
    return [{ node, unit: layout.unit_at(layout.offset(node)), html }];
  }
  const lines: Array<{ unit: number; lines: string[] }> = [];
  own.forEach((line, index) => {
    const unit = unit_of_line(index);
    if (lines.at(-1)?.unit !== unit) lines.push({ unit, lines: [] });
    lines.at(-1)!.lines.push(line);
  });
  if (lines.length === 0)
    lines.push({ unit: continues ? unit_of_line(0) : layout.unit_at(layout.offset(node)), lines: [] });
  let line = 0;
  return lines.map(({ unit, lines: run }, index) => {
    const last = index + 1 === lines.length;
    // The line end the reader takes off the code's last line.
    const drawn = text(run.join("") + (last && own.length > 0 ? "\n" : ""), layout.line_offset(first + line));
    line += run.length;
    const inner: Element = { ...code, children: [drawn] };
    const properties = { ...html.properties };
    const run_html = mark({ ...html, properties, children: [inner] }, index > 0 || continues, !last || continued);
    return { node, unit, html: run_html };
  });
}
