import type { Element, Root } from "hast";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { html_tree_to_react as html_to_react } from "./html_to_react";
import { safe_components } from "./MarkdownUnit";
import { generated_text, repeat, SHAPES } from "./testing/markdown_shapes";
import { joined_units, read_whole_as_page, safe_markdown_elements } from "./testing/whole_markdown";
import { LONG_BLOCK_CHARS } from "../limits";

// A line feed before a block element draws nothing; units join without one. Inside code every "<" is
// escaped, so only the end of the code is a tag there.
const without_line_feeds = (html: string) => html.replace(/\n+(?=<(?!\/code>))/g, "");
const whole_html = (text: string) => without_line_feeds(renderToStaticMarkup(safe_markdown_elements(text)));
const tree_html = (tree: Root) => without_line_feeds(renderToStaticMarkup(html_to_react(tree, safe_components())));

// Two drawings the same; where they are not, a short failure around the first difference.
function expect_same(drawn: string, expected: string): void {
  let at = 0;
  while (at < drawn.length && drawn[at] === expected[at]) at += 1;
  expect(drawn.slice(Math.max(0, at - 200), at + 300)).toBe(expected.slice(Math.max(0, at - 200), at + 300));
  expect(drawn.length).toBe(expected.length);
}

/** The text as the page reads it, all its units drawn one after the other. */
function page_reading(text: string) {
  const reading = read_whole_as_page(text)!;
  return { ...reading, html: tree_html(joined_units(reading.units)) };
}

describe("a text read whole", () => {
  it.each(SHAPES)("draws %s, walked to the end, as the whole text draws at once", (_, text) => {
    expect_same(page_reading(text).html, whole_html(text));
  });

  it.each(repeat(12, (seed) => [seed]))("draws generated text %i as the whole text draws at once", (seed) => {
    const text = generated_text(seed + 1);
    expect_same(page_reading(text).html, whole_html(text));
  });

  it("draws an everyday table as one table in one unit, its head first", () => {
    const { units } = page_reading(SHAPES[0][1]);
    const tables = units.flatMap((unit) => unit.children.filter((node) => (node as Element).tagName === "table"));
    expect(units).toHaveLength(1);
    expect(tables).toHaveLength(1);
  });

  it("draws a table too long for one unit in runs of its rows, each with the same columns", () => {
    const text = SHAPES[7][1];
    const { units, html } = page_reading(text);
    expect(text.length).toBeGreaterThan(LONG_BLOCK_CHARS);
    expect(units.length).toBeGreaterThan(10);
    const columns = units.map((unit) => JSON.stringify((unit.children[0] as Element).children[0]));
    expect(new Set(columns).size).toBe(1);
    expect(columns[0]).toContain("colgroup");
    expect(html.match(/<thead>/g)).toHaveLength(1);
    expect(html.match(/<tr>/g)).toHaveLength(3_001);
  });

  it("keeps a long line of code in its code block, and what follows it code", () => {
    const { html, chapters } = page_reading(SHAPES[1][1]);
    expect(html).toContain('<pre><code class="language-text">' + "x".repeat(20_500) + "\n# load rows\n</code></pre>");
    expect(html).not.toContain("<h1>");
    expect(chapters).toEqual([]);
  });

  it("closes a direction isolate after a character reference, not inside it", () => {
    const { html } = page_reading(SHAPES[2][1]);
    expect(html).toContain("甲 &amp;\u2069");
    expect(html).toContain("乙 ©\u2069");
    expect(html).not.toContain("&amp;amp");
  });

  it("lists every note of a text whose long line is drawn as plain text", () => {
    const text = "正文[^a]与[^b]。\n\n[^a]: 注甲\n\n" + "长".repeat(12_000) + "\n\n中段\n\n[^b]: 注乙";
    const { html } = page_reading(text);
    expect(html).toContain("长".repeat(2_000));
    expect(html.match(/长+/g)!.join("")).toBe("长".repeat(12_000));
    expect(html).toMatch(/<li id="user-content-fn-a">\s*<p>注甲/);
    expect(html).toMatch(/<li id="user-content-fn-b">\s*<p>注乙/);
  });

  it("lists every heading of levels 1 to 3 as a chapter, in the unit that draws it", () => {
    const text = repeat(400, (i) => `## 第${i}节\n\n${"内容。".repeat(30)}\n\n### 小节${i}`).join("\n\n");
    const { chapters, units } = page_reading(text);
    expect(chapters.map((chapter) => chapter.label)).toEqual(repeat(400, (i) => [`第${i}节`, `小节${i}`]).flat());
    for (const { label, unit, nth } of chapters) {
      const headings = tree_html(units[unit]).match(/<h[1-3]>[^<]*<\/h[1-3]>/g)!;
      expect(headings[nth]).toContain(label);
    }
  });
});
