// @vitest-environment node
import { describe, expect, it } from "vitest";
import { is_line_start, line_starts, lines_of } from "./line_ends";

// Texts and their lines as the reader ends them: at "\r\n", a lone "\r" or "\n".
const TEXTS: Array<[string, string[]]> = [
  ["", []],
  ["a", ["a"]],
  ["a\n", ["a"]],
  ["a\nb", ["a", "b"]],
  ["a\rb", ["a", "b"]],
  ["a\r\nb", ["a", "b"]],
  ["a\n\rb\r\n\r\nc", ["a", "", "b", "", "c"]],
  ["\r\r\n\n", ["", "", ""]],
  ["a\n\r", ["a", ""]],
];

describe("a text's lines", () => {
  it.each(TEXTS)("%j has the lines %j", (text, lines) => {
    const walked = [...lines_of(text)];
    expect(walked.map((line) => text.slice(line.start, line.end))).toEqual(lines);
    // The lines and their ends hold the text exactly.
    expect(walked.map((line) => text.slice(line.start, line.next)).join("")).toBe(text);
    for (const { next } of walked) expect(is_line_start(text, next) || next === text.length).toBe(true);
  });

  it("walks a span of a text as the span alone, a CRLF astride its end taken whole", () => {
    const text = "a\r\nbb\rc\r\nd";
    expect([...lines_of(text, 3, 8)].map((line) => text.slice(line.start, line.end))).toEqual(["bb", "c"]);
    expect(line_starts(text, 3, 8)).toEqual([3, 6, 9]);
    expect(line_starts(text)).toEqual([0, 3, 6, 9]);
  });

  it("begins a line at the text's start and after each line end, never between CR and LF", () => {
    const text = "a\r\nb\rc\nd\r\n";
    const starts = Array.from({ length: text.length + 1 }, (_, at) => at).filter((at) => is_line_start(text, at));
    expect(starts).toEqual([0, 3, 5, 7, 10]);
  });
});
