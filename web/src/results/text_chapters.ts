// The chapters of a result's text: its headings of levels 1 to 3 as the body draws them, read from
// the text rather than from the page, since a long body keeps only what the reader is near drawn.
import type { Element, Nodes } from "hast";
import { markdown_to_html_tree } from "../ui/markdown_to_react";
import { within_markdown_limits } from "../ui/markdown_limits";
import { markdown_pieces } from "../ui/markdown_pieces";

/** One heading: its label, the piece of the text that holds it, and its place among the piece's
 *  headings of levels 1 to 3 in the order the page lists them. */
export type TextChapter = { label: string; piece: number; nth: number };

const CHAPTER_TAGS = new Set(["h1", "h2", "h3"]);
// Every heading starts with "#" or stands above a line of "=" or "-" (inside a quote or a list item
// too); a block with neither holds none.
const MAY_HOLD_HEADING = /#|^[ \t>]*(?:=+|-+)[ \t]*$/m;

function text_of(node: Nodes): string {
  if (node.type === "text") return node.value;
  return "children" in node ? node.children.map(text_of).join("") : "";
}

// A heading kept from view (the footnotes' heading, class `sr-only`) is no chapter.
function is_chapter(node: Element): boolean {
  const classes = node.properties.className;
  return CHAPTER_TAGS.has(node.tagName) && !(Array.isArray(classes) && classes.includes("sr-only"));
}

function collect(node: Nodes, found: Element[]): void {
  if (node.type === "element" && is_chapter(node)) found.push(node);
  if ("children" in node) for (const child of node.children) collect(child, found);
}

// A heading line at the margin, after any blank lines, whose text holds nothing the Markdown reader
// would change (no emphasis, code, link, escape, entity, HTML or further "#"): its label is that text
// as written.
const PLAIN_HEADING = /^(?:[ \t]*\r?\n)*(#{1,6})(?:[ \t]+([^\\`*_~[\]!<>&#\r\n]*?))?[ \t]*\r?(?:\n|$)/;

function read_labels(text: string, into: string[]): void {
  if (text === "") return;
  const headings: Element[] = [];
  collect(markdown_to_html_tree(text), headings);
  for (const heading of headings) into.push(text_of(heading).trim() || "正文");
}

/** The labels of one piece's headings of levels 1 to 3, as the page shows them: the heading's text
 *  (images draw none), "正文" for an empty one. Only the piece's blocks that may hold a heading are
 *  read: cut where the piece could be cut, they read as they do in the piece. A block that starts
 *  with a plain heading line gives that heading without being read, and the rest of it is read
 *  alone: nothing continues a heading line. */
export function piece_chapter_labels(piece: string): string[] {
  const labels: string[] = [];
  let unread = "";
  for (const part of markdown_pieces(piece, 1)) {
    // A block drawn as plain text holds no heading.
    if (!MAY_HOLD_HEADING.test(part) || !within_markdown_limits(part)) continue;
    const plain = PLAIN_HEADING.exec(part);
    if (!plain) {
      unread += part;
      continue;
    }
    read_labels(unread, labels);
    unread = "";
    if (plain[1].length <= 3) labels.push(plain[2]?.trim() || "正文");
    const rest = part.slice(plain[0].length);
    if (MAY_HOLD_HEADING.test(rest)) unread = rest;
  }
  read_labels(unread, labels);
  return labels;
}

/** Reads the chapters of `pieces` from piece `from` on, for as long as `budget_ms` allows (at least
 *  one piece; no more once the next piece would likely run over), into `into`; gives the piece to go
 *  on from. */
export function read_chapters(pieces: readonly string[], from: number, into: TextChapter[], budget_ms: number): number {
  const started = performance.now();
  let piece = from;
  let spent = 0;
  do {
    piece_chapter_labels(pieces[piece]).forEach((label, nth) => into.push({ label, piece, nth }));
    piece += 1;
    spent = performance.now() - started;
  } while (piece < pieces.length && spent + spent / (piece - from) < budget_ms);
  return piece;
}
