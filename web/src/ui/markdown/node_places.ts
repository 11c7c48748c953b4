// Where the reader's nodes are in the text: each node whose characters are drawn (text, code, a
// note's reference, a hard break) is given its place in the text, `[start, end)`, read from its
// position in what was read (the text may be read after definition lines, with blocks held by one
// line and direction controls closed at line ends: `read_span`). The drawing carries these places
// into what is drawn (`html_parts.ts`), so a point of a selection maps to the text without a search.
import type { Code, Nodes, Root } from "mdast";
import { is_line_end, lines_of } from "../plain_text/line_ends";
import { decodeNamedCharacterReference } from "./named_references";
import { written_walk } from "./written_places";

declare module "mdast" {
  interface Data {
    /** Where the node's drawn characters are in the text: `[start, end)`. */
    at?: [number, number];
    /** A text drawn as written, character for character (HTML written in the text). */
    as_written?: boolean;
    /** Of a text cut from a text read from a place (by the search for links written bare): where
     *  that text was read, what it is, and where in it this one begins. */
    within?: { line: number; column: number; value: string; offset: number };
  }
}

/** Where a point of what was read, by its line and column (from 1), is in the text. */
export type PlaceOf = (line: number, column: number) => number;

/** The direction closers `confined` adds to `source` (`confine_direction_marks`), by the line (from
 *  1) they are added on: the column they begin at and how many. */
export function added_closers(source: string, confined: string): Map<number, [number, number]> {
  const added = new Map<number, [number, number]>();
  let line = 1;
  let line_start = 0;
  for (let at = 0, into = 0; into < confined.length;) {
    if (source[at] === confined[into]) {
      const code = confined.charCodeAt(into);
      into += 1;
      at += 1;
      if (is_line_end(code) && !(code === 0x0d && confined[into] === "\n")) {
        line += 1;
        line_start = into;
      }
      continue;
    }
    let count = 0;
    while (into + count < confined.length && confined[into + count] !== source[at]) count += 1;
    added.set(line, [into - line_start + 1, count]);
    into += count;
  }
  return added;
}

/** The line, from 1, a code block's code begins on: after its opening fence, if it has one. */
export function code_first_line(node: Code): number {
  const start = node.position?.start.line ?? 1;
  const end = node.position?.end.line ?? start;
  return start + (end - start + 1 > [...lines_of(node.value)].length ? 1 : 0);
}

const BACKTICK = "`";

// Where a code span's drawn characters begin: after its opening backticks, and after the one blank
// the reader strips on either side of code that begins and ends with one.
function code_span_start(text: string, start: number, end: number): number {
  let at = start;
  while (at < end && text[at] === BACKTICK) at += 1;
  const ticks = at - start;
  const code = text.slice(at, end - ticks);
  const strips = code.length > 2 && /^[ \r\n]/.test(code) && /[ \r\n]$/.test(code) && /[^ \r\n]/.test(code);
  return at + (strips ? (text.startsWith("\r\n", at) ? 2 : 1) : 0);
}

/** Gives each node of `tree` whose characters are drawn its place in `text` (`data.at`). */
export function place_nodes(tree: Root, text: string, place: PlaceOf): void {
  const walk = (node: Nodes) => {
    const { position } = node;
    if (position && (node.type === "text" || node.type === "footnoteReference" || node.type === "break")) {
      set(node, place(position.start.line, position.start.column), place(position.end.line, position.end.column));
    } else if (position && node.type === "inlineCode") {
      const start = place(position.start.line, position.start.column);
      const end = place(position.end.line, position.end.column);
      set(node, code_span_start(text, start, end), end);
    } else if (position && node.type === "code") {
      set(node, place(code_first_line(node), 1), place(position.end.line, position.end.column));
    } else if (node.type === "text" && node.data?.within) {
      const { line, column, value, offset } = node.data.within;
      const from = place(line, column);
      const at = written_walk(text, value, "text", decodeNamedCharacterReference);
      set(node, at(from, offset, "start"), at(from, offset + node.value.length, "end"));
    }
    if ("children" in node) node.children.forEach(walk);
  };
  walk(tree);
}

function set(node: Nodes, start: number, end: number): void {
  node.data = { ...node.data, at: [start, Math.max(start, end)] };
}
