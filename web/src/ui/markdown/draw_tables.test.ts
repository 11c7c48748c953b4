import type { Element, Nodes, Root } from "hast";
import { describe, expect, it } from "vitest";
import { COLUMN_SAMPLE_CHARS, LEAST_COLUMN_CHARS, MOST_COLUMN_CHARS } from "../limits";
import { sampled_columns } from "./draw_tables";
import { read_in_pieces, read_whole_as_page } from "./testing/whole_markdown";

const SAMPLES: Array<[string, string, number, number[] | undefined]> = [
  ["a table at the text's start", "| a | bb |\n|---|---|\n| cccc | d |\n", 0, [4, LEAST_COLUMN_CHARS]],
  ["a table further on", "前言\n\n| 编号 | 名称 |\n| - | - |\n| 1 | 玫瑰花束 |", 4, [LEAST_COLUMN_CHARS, 4]],
  ["a cell with an escaped pipe", "| a \\| b | c |\n| - | - |\n| x | y |", 0, [6, LEAST_COLUMN_CHARS]],
  ["a cell ending in an escaped backslash", "| a | b |\n| - | - |\n| 长长长长长\\\\| y |", 0, [7, LEAST_COLUMN_CHARS]],
  [
    "rows up to a line that begins another block",
    "| a |\n| - |\n| b |\n> 很长很长的一格 | 引文",
    0,
    [LEAST_COLUMN_CHARS],
  ],
  ["a cell beyond the longest counted", `| a |\n| - |\n| ${"长".repeat(90)} |`, 0, [MOST_COLUMN_CHARS]],
  ["rows after the table's end left out", "| a |\n| - |\n| b |\n\n| 很长很长的一格 |", 0, [LEAST_COLUMN_CHARS]],
  [
    "rows beyond the sample left out",
    `| a |\n| - |\n${"| b |\n".repeat(COLUMN_SAMPLE_CHARS / 6)}| 很长很长的一格 |`,
    0,
    [LEAST_COLUMN_CHARS],
  ],
  ["no delimiter row to read", "| a |", 0, undefined],
];

describe("the columns of a table drawn in runs", () => {
  it.each(SAMPLES)("are sized from %s", (_, text, at, columns) => {
    expect(sampled_columns(text, at)).toEqual(columns);
  });

  // Cells that grow longer down the table: its rows far from its head are longer than those near it.
  const text =
    "# 明细\n\n| 编号 | 说明 |\n| --- | --- |\n" +
    Array.from({ length: 3_000 }, (_, at) => `| ${at} | ${"说明".repeat(1 + Math.floor(at / 300))} |`).join("\n");

  const colgroups = (units: Root[]) => {
    const found: string[] = [];
    const walk = (node: Nodes) => {
      if (node.type === "element" && node.tagName === "colgroup") {
        found.push(node.children.map((col) => (col as Element).properties.width).join(" "));
      }
      if ("children" in node) node.children.forEach(walk);
    };
    units.forEach(walk);
    return found;
  };

  it("are the same for every run, read whole or a piece at a time, before the index and after", () => {
    const whole = colgroups(read_whole_as_page(text)!.units);
    const before_index = colgroups(read_in_pieces(text, undefined, false).units);
    const after_index = colgroups(read_in_pieces(text).units);
    expect(whole.length).toBeGreaterThan(5);
    expect(before_index.length).toBeGreaterThan(5);
    expect(new Set([...whole, ...before_index, ...after_index])).toEqual(new Set([whole[0]]));
  });
});
