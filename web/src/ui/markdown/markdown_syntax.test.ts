import type { Nodes, RootContent } from "mdast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { gfm } from "micromark-extension-gfm";
import { describe, expect, it } from "vitest";
import {
  atx_heading,
  closes,
  CONTAINER_MARKER,
  LIST_ITEM,
  NOTE_DEFINITION,
  opened_by,
  opens_short_html,
  setext_level,
  TABLE_DELIMITER,
  TABLE_ROW,
  THEMATIC_BREAK,
} from "./markdown_syntax";

// What a text's first block is, as the line rules see its first lines.
function by_rules(text: string): string {
  const [line, next = ""] = text.split("\n");
  const markers = (line.match(/^(?:[ \t]*(?:>|(?:[-+*]|\d{1,9}[.)])(?![^ \t]))[ \t]?)*/)?.[0] ?? "").length;
  CONTAINER_MARKER.lastIndex = 0;
  let depth = 0;
  while (CONTAINER_MARKER.lastIndex < markers && CONTAINER_MARKER.exec(line)) depth += 1;
  if (/^(?: {4}|\t)/.test(line)) return "indented code";
  if (/^[ \t]*>/.test(line)) return `quote, ${depth} deep`;
  if (THEMATIC_BREAK.test(line)) return "thematic break";
  if (LIST_ITEM.test(line)) return `list item, ${depth} deep`;
  const lines = text.split("\n");
  const open = opened_by(line);
  if (typeof open === "string") {
    const end = lines.findIndex((other, index) => index > 0 && closes(open, other));
    return `fenced code to line ${end === -1 ? lines.length : end + 1}`;
  }
  if (open instanceof RegExp) return `html to line ${lines.findIndex((other) => open.test(other)) + 1}`;
  if (opens_short_html(line)) return `html to line ${lines.findIndex((other) => other.trim() === "")}`;
  if (NOTE_DEFINITION.test(line)) return "note definition";
  const heading = atx_heading(line);
  if (heading) return `heading ${heading.level}`;
  if (setext_level(next)) return `heading ${setext_level(next)}`;
  if (TABLE_ROW.test(line) && TABLE_DELIMITER.test(next)) return "table";
  return "paragraph";
}

// What the reader reads the text's first block as.
function by_reader(text: string): string {
  const [first] = fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] }).children;
  const depth = (node: Nodes): number => {
    const inner = "children" in node ? (node.children as RootContent[])[0] : undefined;
    const own = node.type === "blockquote" || node.type === "listItem" ? 1 : 0;
    return own + (inner ? depth(inner) : 0);
  };
  switch (first.type) {
    case "blockquote":
      return `quote, ${depth(first)} deep`;
    case "list":
      return `list item, ${depth(first)} deep`;
    case "code":
      return /^(?: {4}|\t)/.test(text) ? "indented code" : `fenced code to line ${first.position?.end.line}`;
    case "html":
      return `html to line ${first.position?.end.line}`;
    case "heading":
      return `heading ${first.depth}`;
    case "footnoteDefinition":
      return "note definition";
    default:
      return first.type === "thematicBreak" ? "thematic break" : first.type;
  }
}

// Lines whose kind the cutter, the limits and the quick scans decide without reading.
const LINES: Array<[string, string]> = [
  ["```\ncode\n```\nafter", "fenced code to line 3"],
  ["   ~~~js\ncode\n~~~~\nafter", "fenced code to line 3"],
  ["````\ncode\n```\nmore", "fenced code to line 4"],
  ["```\n# not a heading\n", "fenced code to line 3"],
  ["    ```\ncode", "indented code"],
  ["- item", "list item, 1 deep"],
  ["1. item", "list item, 1 deep"],
  ["12) item", "list item, 1 deep"],
  ["- 1. > deep", "list item, 3 deep"],
  ["> quote", "quote, 1 deep"],
  [">> > quote", "quote, 3 deep"],
  ["> - item", "quote, 2 deep"],
  ["* * *", "thematic break"],
  ["---", "thematic break"],
  ["# one", "heading 1"],
  ["### three ###", "heading 3"],
  ["title\n===", "heading 1"],
  ["title\n---", "heading 2"],
  ["<!--\n\nnote\n-->\n\nafter", "html to line 4"],
  ["<pre>\n\ncode\n</pre>\n\nafter", "html to line 4"],
  ["<div>\nblock\n\nafter", "html to line 2"],
  ["[^1]: note", "note definition"],
  ["| a | b |\n| - | :-: |\n| 1 | 2 |", "table"],
  ["a | b\n--|--", "table"],
  ["-item", "paragraph"],
  ["#tag", "paragraph"],
  ["1234567890. not a list", "paragraph"],
  ["| a |\n| b |", "paragraph"],
];

describe("the line rules of Markdown", () => {
  it.each(LINES)("read %j as the reader reads it: %s", (text, kind) => {
    expect(by_reader(text)).toBe(kind);
    expect(by_rules(text)).toBe(kind);
  });
});
