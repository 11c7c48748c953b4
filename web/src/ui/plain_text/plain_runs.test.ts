// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { BLANK_SHOWN, MOST_MARKS, RUN_CHARS } from "../limits";
import { is_character_boundary } from "./character_boundary";
import { plain_runs, run_parts, type TextRun } from "./plain_runs";

const repeat = (count: number, make: (index: number) => string) =>
  Array.from({ length: count }, (_, index) => make(index)).join("");

// The characters of a run that are laid out: a wide blank stretch lays out its first ones only.
const laid_out = (text: string, run: TextRun) =>
  run_parts(text, run).reduce((sum, part) => sum + (part.blank ? BLANK_SHOWN : part.end - part.start), 0);

const CASES: Array<[string, string]> = [
  ["short lines", repeat(3_000, (i) => `第${i}行\n`)],
  ["one line longer than many runs", "一行很长的文字".repeat(2_000)],
  ["one line of words", repeat(3_000, (i) => `word${i} `)],
  ["emoji on one line, a pair at every cut", "a" + "😀".repeat(5_000)],
  ["CRLF line ends, a pair astride a cut", repeat(700, () => "ab\r\n") + "x".repeat(1_999) + "\r\n" + "tail"],
  ["marks after their letters", "e\u0301".repeat(3_000)],
  ["a family emoji joined by joiners", "👩\u200d👩\u200d👧\u200d👦".repeat(1_000)],
  ["flags, a pair of letters each", "🇨🇳🇯🇵".repeat(1_500)],
  ["flags after a lone letter, every pair astride the runs' ends", "🇨" + "🇨🇳🇯🇵".repeat(3_000)],
  ["flags after a letter and a lone flag letter", "a🇨" + "🇨🇳🇯🇵".repeat(3_000)],
  ["emoji with skin tones and variation selectors", "👍🏽❤️".repeat(1_500)],
  ["letters with two marks each", "a\u0323\u0302".repeat(2_000)],
  ["lines indented 600 levels", repeat(300, (i) => "  ".repeat(600) + `第${i}行\n`)],
  ["lines indented 2,000 tabs", repeat(300, (i) => "\t".repeat(2_000) + `第${i}行\n`)],
  ["one line of blanks only", " ".repeat(10_000)],
  [
    "wide blanks in the middle of lines",
    repeat(200, (i) => `甲${i}` + "\u3000".repeat(100) + "乙" + " ".repeat(65) + "丙\n"),
  ],
  ["a blank line between", "a\n\n\nb"],
  ["a lone surrogate as sent", "x\ud83d" + "y".repeat(4_000)],
];

describe("plain runs", () => {
  it.each(CASES)("%s: holds the text exactly, each run whole characters and small to lay out", (_, text) => {
    const runs = plain_runs(text);
    expect(runs.map((run) => text.slice(run.start, run.end)).join("")).toBe(text);
    runs.forEach((run, index) => {
      expect(run.end).toBeGreaterThan(run.start);
      if (index > 0) expect(run.start).toBe(runs[index - 1].end);
      expect(is_character_boundary(text, run.start)).toBe(true);
      expect(laid_out(text, run)).toBeLessThanOrEqual(RUN_CHARS);
    });
  });

  it("segments a few characters at each cut of a long line of flags, whatever the line's length", () => {
    // Which letters pair depends on the whole run before a place; reading it all at each cut would
    // cost the square of the line.
    const segment = vi.spyOn(Intl.Segmenter.prototype, "segment");
    try {
      const text = "🇨" + "🇨🇳🇯🇵".repeat(5_000);
      const runs = plain_runs(text);
      const read = segment.mock.calls.map(([part]) => part.length);
      expect(runs.length).toBeGreaterThan(15);
      expect(read).toHaveLength(runs.length - 1);
      expect(Math.max(...read)).toBeLessThanOrEqual(2 * MOST_MARKS + 4);
    } finally {
      segment.mockRestore();
    }
  });

  it("cuts at line ends where a run holds them, and a long line after a blank", () => {
    const lines = repeat(3_000, (i) => `第${i}行\n`);
    for (const run of plain_runs(lines)) expect(lines[run.end - 1]).toBe("\n");
    const words = repeat(3_000, (i) => `word${i} `);
    for (const run of plain_runs(words).slice(0, -1)) expect(words[run.end - 1]).toBe(" ");
  });

  it.each([
    ["line feeds", "\n"],
    ["lone carriage returns", "\r"],
    ["CRLF", "\r\n"],
    ["all three in turn", ""],
  ])("cuts after every kind of line end: %s, never between CR and LF", (_, end) => {
    const ends = ["\n", "\r", "\r\n"];
    const text = repeat(3_000, (i) => `第${i}行` + (end || ends[i % 3]));
    const runs = plain_runs(text);
    expect(runs.length).toBeGreaterThan(5);
    for (const run of runs.slice(0, -1)) {
      expect(text[run.end - 1]).toMatch(/[\r\n]/);
      expect(text.slice(run.end - 1, run.end + 1)).not.toBe("\r\n");
    }
  });

  it("cuts a span of a text as the span alone, at the same line ends", () => {
    const text = repeat(3_000, (i) => `第${i}行\r\n`);
    const from = text.indexOf("第100行");
    const to = text.indexOf("第2000行");
    const runs = plain_runs(text, RUN_CHARS, from, to);
    expect(runs[0].start).toBe(from);
    expect(runs.at(-1)!.end).toBe(to);
    runs.forEach((run, index) => {
      if (index > 0) expect(run.start).toBe(runs[index - 1].end);
      expect(text.slice(run.end - 2, run.end)).toBe("\r\n");
    });
  });

  it("keeps a deeply indented line in one run with its words", () => {
    const text = repeat(50, (i) => "\t".repeat(2_000) + `第${i}行\n`);
    const runs = plain_runs(text);
    for (const run of runs) expect(text[run.end - 1]).toBe("\n");
    expect(runs.length).toBeLessThan(10);
  });

  it.each([
    ["nothing", "", []],
    ["a text shorter than a run", "甲\n乙", [{ start: 0, end: 3 }]],
  ])("gives %s its runs", (_, text, runs) => {
    expect(plain_runs(text)).toEqual(runs);
  });

  it("draws blank stretches longer than shown as blank parts, the rest as they are", () => {
    const text = "甲" + " ".repeat(BLANK_SHOWN) + "乙" + "\t".repeat(BLANK_SHOWN + 1) + "丙";
    const parts = run_parts(text, { start: 0, end: text.length });
    expect(parts.map((part) => [text.slice(part.start, part.end), part.blank])).toEqual([
      ["甲" + " ".repeat(BLANK_SHOWN) + "乙", false],
      ["\t".repeat(BLANK_SHOWN + 1), true],
      ["丙", false],
    ]);
  });
});
