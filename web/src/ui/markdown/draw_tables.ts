// A table's HTML: its head row's cells `th`, every row as many cells as the table has columns; and
// the columns of a table drawn in runs, sized alike for all its runs from its rows as written, by
// the one row rule of `markdown_syntax.ts`.
import type { Element, ElementContent } from "hast";
import type { Nodes, Table, TableRow } from "mdast";
import { COLUMN_SAMPLE_CHARS, LEAST_COLUMN_CHARS, MOST_COLUMN_CHARS } from "../limits";
import { lines_of } from "../plain_text/line_ends";
import { element, text, wrap } from "./html_parts";
import { row_cells, table_row_goes_on } from "./markdown_syntax";

/** Rows `[from, to)` of `node`; the head only in the run that begins with it. */
export function table(
  node: Table,
  all: (row: TableRow["children"][number]) => ElementContent[],
  from = 0,
  to = node.children.length,
): Element {
  const rows = node.children.slice(from, to).map((row, index) => table_row(row, from + index ? "td" : "th"));
  const head = from === 0 ? rows.shift() : undefined;
  const parts: ElementContent[] = [];
  if (head) parts.push(element("thead", wrap([head], true)));
  if (rows.length) parts.push(element("tbody", wrap(rows, true)));
  return element("table", wrap(parts, true));

  function table_row(row: TableRow, cell_tag: string): Element {
    const align = node.align;
    const cells = Array.from({ length: align ? align.length : row.children.length }, (_, index) => {
      const cell = row.children[index];
      return element(cell_tag, cell ? all(cell) : [], align?.[index] ? { align: align[index] } : {});
    });
    return element("tr", wrap(cells, true));
  }
}

// The characters of a node's text.
function plain_length(node: Nodes): number {
  if ("value" in node) return node.value.length;
  return "children" in node ? node.children.reduce((sum: number, child: Nodes) => sum + plain_length(child), 0) : 0;
}

/** The longest cell of each column of `node` (`LEAST_COLUMN_CHARS` to `MOST_COLUMN_CHARS`), taken into
 *  `longest` where it holds a table's rows seen before. */
export function longest_cells(node: Table, from = 0, longest?: number[]): number[] {
  const found = longest ?? (node.align ?? node.children[0].children).map(() => LEAST_COLUMN_CHARS);
  for (const row of node.children.slice(from)) {
    row.children.forEach((cell, index) => {
      if (index < found.length) found[index] = Math.max(found[index], Math.min(plain_length(cell), MOST_COLUMN_CHARS));
    });
  }
  return found;
}

/** The longest cell of each column (`LEAST_COLUMN_CHARS` to `MOST_COLUMN_CHARS`) of the table whose
 *  head row begins at `at` in `text`, among its rows within `COLUMN_SAMPLE_CHARS` of there: known
 *  alike to every piece that holds part of the table, whenever it is read, so every run of the table
 *  is sized as the others. */
export function sampled_columns(text: string, at: number): number[] | undefined {
  const lines = lines_of(text, at, Math.min(text.length, at + COLUMN_SAMPLE_CHARS));
  const head = lines.next();
  const delimiter = lines.next();
  if (head.done || delimiter.done) return undefined;
  const found = row_cells(text.slice(delimiter.value.start, delimiter.value.end)).map(() => LEAST_COLUMN_CHARS);
  const take = (line: string) =>
    row_cells(line).forEach((cell, index) => {
      if (index < found.length) found[index] = Math.max(found[index], Math.min(cell.trim().length, MOST_COLUMN_CHARS));
    });
  take(text.slice(head.value.start, head.value.end));
  for (const { start, end } of lines) {
    // The table's rows as the cutter follows them (`markdown_syntax.ts`).
    const line = text.slice(start, end);
    if (!table_row_goes_on(line)) break;
    take(line);
  }
  return found;
}

/** The columns of a table drawn in runs (each run a table of its own laid out with fixed columns):
 *  each takes a share of the width as its longest cell takes of the longest cells together, so that
 *  one long cell does not squeeze the others away. */
export function column_widths(longest: readonly number[]): Element {
  const total = longest.reduce((sum, length) => sum + length, 0);
  return element(
    "colgroup",
    longest.map((length) => element("col", [], { width: ((100 * length) / total).toFixed(2) + "%" })),
  );
}

/** Each run of a table drawn in runs begins with the table's columns. */
export function with_columns(run: Element, columns: Element): void {
  run.children.unshift(columns, text("\n"));
}
