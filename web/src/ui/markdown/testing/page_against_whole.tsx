// A text read whole as the page reads it (`whole_reading.ts`), its units drawn one after the other,
// held against the whole text drawn at once.
import type { Root } from "hast";
import { renderToStaticMarkup } from "react-dom/server";
import { expect } from "vitest";
import { html_tree_to_react as html_to_react } from "../html_to_react";
import { safe_components } from "../MarkdownUnit";
import { joined_units, read_whole_as_page, safe_markdown_elements } from "./whole_markdown";

// A line feed before a block element draws nothing; units join without one. Inside code every "<" is
// escaped, so only the end of the code is a tag there.
const without_line_feeds = (html: string) => html.replace(/\n+(?=<(?!\/code>))/g, "");
const whole_html = (text: string) => without_line_feeds(renderToStaticMarkup(safe_markdown_elements(text)));

/** A tree's HTML, drawn with the safe components, line feeds before blocks left out. */
export const tree_html = (tree: Root) =>
  without_line_feeds(renderToStaticMarkup(html_to_react(tree, safe_components())));

// Two drawings the same; where they are not, a short failure around the first difference.
function expect_same(drawn: string, expected: string): void {
  let at = 0;
  while (at < drawn.length && drawn[at] === expected[at]) at += 1;
  expect(drawn.slice(Math.max(0, at - 200), at + 300)).toBe(expected.slice(Math.max(0, at - 200), at + 300));
  expect(drawn.length).toBe(expected.length);
}

/** The text as the page reads it whole, all its units drawn one after the other. */
export function page_reading(text: string) {
  const reading = read_whole_as_page(text)!;
  return { ...reading, html: tree_html(joined_units(reading.units)) };
}

/** Expects `text`, read whole as the page reads it, drawn as the whole text draws at once. */
export function expect_page_drawn_as_whole(text: string): void {
  expect_same(page_reading(text).html, whole_html(text));
}
