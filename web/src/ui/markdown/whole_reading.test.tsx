import type { Element } from "hast";
import { describe, expect, it } from "vitest";
import { repeat, SHAPES } from "./testing/markdown_shapes";
import { expect_page_drawn_as_whole, page_reading, tree_html } from "./testing/page_against_whole";
import { LONG_BLOCK_CHARS, PREVIEW_LINES } from "../limits";
import { read_preview } from "./whole_reading";

describe("a text read whole", () => {
  it.each(SHAPES)("draws %s, walked to the end, as the whole text draws at once", (_, text) =>
    expect_page_drawn_as_whole(text),
  );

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

describe("a long text's first view", () => {
  it.each([
    ["a list of nested items", repeat(3_000, (i) => `- 第${i}项\n  - 子项甲\n  - 子项乙`).join("\n")],
    ["a table", "| 序号 | 内容 |\n| --- | --- |\n" + repeat(3_000, (i) => `| ${i} | 第${i}行 |`).join("\n")],
  ])("begins %s from the text's start with its first rows, the rest as plain text", (_, text) => {
    const first = read_preview(text);
    expect(first).not.toBeNull();
    const [drawn, ...rest] = first!.blocks;
    expect(
      "html" in drawn && drawn.html.type === "element" && tree_html({ type: "root", children: [drawn.html] }),
    ).toMatch(/^<(ul|table)>/);
    expect(rest.at(-1)).toMatchObject({ to: text.length });
  });

  it("reads a screen's worth of short paragraphs, not the characters of longer ones", () => {
    const text = "字\n\n".repeat(20_000);
    const { from } = read_preview(text)!.blocks.at(-1) as { from: number };
    const lines = text.slice(0, from).split("\n").length - 1;
    expect(lines).toBeGreaterThanOrEqual(PREVIEW_LINES);
    expect(lines).toBeLessThanOrEqual(4 * PREVIEW_LINES);
  });
});
