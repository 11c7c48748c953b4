import type { Element, RootContent } from "hast";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { is_character_boundary } from "../plain_text/character_boundary";
import { MOST_NESTING, PIECE_CHARS, PLAIN_LINE_CHARS } from "../limits";
import { markdown_piece_cut } from "./piece_cutter";
import { markdown_pieces } from "./testing/pieces";
import { html_tree_to_react } from "./html_to_react";
import { safe_components } from "./MarkdownUnit";
import {
  joined_units,
  pieces_elements,
  read_in_pieces,
  read_whole_as_page,
  safe_markdown_elements,
} from "./testing/whole_markdown";

// A line feed before a block element draws nothing; a cut drops the one at its place. Inside code
// every "<" is escaped, so only the end of the code is a tag there.
const without_line_feeds = (html: string) => html.replace(/\n+(?=<(?!\/code>))/g, "");
const html = (text: string) => without_line_feeds(renderToStaticMarkup(safe_markdown_elements(text)));
// The text read whole as the page reads it, its units drawn one after the other.
const whole_as_page = (text: string) =>
  without_line_feeds(
    renderToStaticMarkup(html_tree_to_react(joined_units(read_whole_as_page(text)!.units), safe_components())),
  );
// The text read a piece at a time, each piece knowing the whole text's definitions once the index
// of the whole text is built.
const html_in_pieces = (text: string, least?: number, indexed = true) =>
  without_line_feeds(renderToStaticMarkup(pieces_elements(text, least, indexed)));

// Texts where a cut at the wrong blank line would change what is drawn.
const CASES: Array<[string, string]> = [
  ["a fence holding blank lines and heading marks", "前言\n\n```\n第一行\n\n# 不是标题\n\n结尾\n```\n\n后文"],
  ["a tilde fence closed by a longer one", "~~~~\n甲\n\n~~~\n乙\n\n~~~~~\n\n丙"],
  ["a loose list", "- 甲\n\n- 乙\n\n- 丙\n\n之后"],
  ["an ordered list with blank lines", "1. 甲\n\n2. 乙\n\n3) 丙\n\n完"],
  ["a list item with a second paragraph", "- 甲\n\n  甲的补充\n\n正文"],
  ["a pre block holding blank lines", "<pre>\n甲\n\n## 乙\n\n</pre>\n\n丙"],
  ["a comment holding blank lines", "<!-- 甲\n\n乙 -->\n\n丙"],
  ["a table, a quote and a setext heading", "| 甲 | 乙 |\n| --- | --- |\n| 1 | 2 |\n\n> 引\n\n标题\n===\n\n尾"],
  // Code and HTML opened inside a list item end with it; a "#" line inside code stays code.
  ["a line of backticks whose info string holds one", "```js`甲\n\n正文\n\n```\n代码\n\n# 代码里\n\n```\n\n# 标题"],
  [
    "a pre block in a list item, closed later inside a fence",
    "- 项\n\n  <pre>\n  甲\n\n段落\n\n```\n</pre>\n\n# 代码里\n\n```\n\n# 标题",
  ],
  ["an unclosed fence in a list item", "1. 步骤\n\n   ```\n   代码\n\n说明\n\n```\n\n# 代码里\n\n```\n\n# 标题"],
  ["an empty list item, then an indented fence", "-\n\n  ```\n\n# 代码里\n\n```\n\n# 标题"],
  ["a paragraph's line numbered 2, then an indented fence", "段落\n2. 不是列表\n   ```\n\n# 代码里\n\n```\n\n# 标题"],
  ["a lazy line of a list item, then an indented fence", "- ```\n  代码\n接着\n  ```\n\n# 代码里\n\n  ```\n\n# 标题"],
  ["a fence in a block quote", "> ```\n> 代码\n\n正文\n\n```\n\n# 代码里\n\n```\n\n# 标题"],
  ["a thematic break of list marks", "* * *\n  ```\n\n# 代码里\n\n  ```\n\n# 标题"],
  // Lazy lines of list items, and lines that only seem lazy.
  ["items going on in lazy lines", "- 甲\n接着\n- 乙\n    接着\n- 丙\n\n正文"],
  ["a lazy line of a nested item's paragraph", "- 甲\n  - 乙\n接着\n- 丙\n  > 引\n接着\n- 丁"],
  ["a line after an item's heading", "- # 标题\n正文\n- 乙"],
  ["a thematic break, then an underline after items", "- 甲\n---\n- 乙\n===\n- 丙"],
  ["a line after an item's table", "- a | b\n  - | -\n  c | d\n正文\n- 乙"],
  ["a line in an item's fence", "- 甲\n\n  ```\n接着\n- 乙\n  ```\n- 丙"],
  // Note definitions with no blank line before them.
  ["note definitions a line each", "正文[^a][^b][^c]。\n\n[^a]: 甲\n[^b]: 乙\n[^c]: 丙\n\n后文"],
  ["a note defined after a paragraph, its body after a blank line", "段落\n[^a]: 甲\n\n    注释续\n\n正文[^a]"],
  ["a note defined in a table's rows", "| a |\n| - |\n| 1 |\n[^b]: x | y\n\n正文[^b]"],
  ["a note's label in an HTML block", "<div>\n[^b]: x\n\n正文[^b]"],
  ["labels that define no note", "段落\n[^a b]: 甲\n[^a\\]b]: 乙\n[^c]: 丙\n\n正文[^c]"],
  // Indented code after a paragraph, and lines indented as code that are not.
  ["indented code after a paragraph", "段落\n\n    代码\n\n    更多\n\t还有\n\n后文"],
  ["a note's body indented as code", "[^a]: 甲\n\n    注释续\n\n正文[^a]"],
  ["an item's paragraph indented as code", "- 甲\n\n    乙\n\n后文"],
  ["code after a numbered item wider than a tab", "100. 甲\n\n    代码\n\n后文"],
  // Quotes of many paragraphs.
  ["a quote of paragraphs", "> 甲\n> 甲续\n>\n> 乙\n>\n> # 丙\n>\n> 丁\n\n后文"],
  ["a quote's list over blank lines", "> - 甲\n>\n>   乙\n>\n> 丙\n>\n> 1. 丁"],
  ["a quote's fence holding blank lines", "> ```\n> 甲\n>\n> 乙\n> ```\n>\n> 丙"],
  ["a quote going on in a lazy line", "> 甲\n懒\n>\n> 乙\n\n> 丙\n>\n> 丁"],
  ["quotes in a quote", "> > 甲\n>\n> > 乙\n>\n> 丙"],
  ["a quote in a list item", "- > 甲\n  >\n  > 乙"],
  // Nesting past the limit, drawn flat below it.
  [
    "a quote nested past the limit",
    `${"> ".repeat(MOST_NESTING + 8)}深\n${"> ".repeat(MOST_NESTING + 8)}**更深**\n\n后文`,
  ],
  [
    "a list nested past the limit",
    Array.from({ length: MOST_NESTING + 4 }, (_, level) => "  ".repeat(level) + `- 第${level}层`).join("\n") +
      "\n\n后文",
  ],
];

describe("pieces of a Markdown text", () => {
  it.each(CASES)("%s draws as the whole text does", (_, text) => {
    const pieces = markdown_pieces(text, 1);
    expect(pieces.join("")).toBe(text);
    expect(html_in_pieces(text, 1)).toBe(html(text));
  });

  it("cuts a text of paragraphs and headings, each piece as long as asked", () => {
    const text = `## 节\n\n${"先看花茎。".repeat(100)}\n\n`.repeat(50);
    const pieces = markdown_pieces(text);
    expect(pieces.length).toBeGreaterThan(10);
    expect(pieces.slice(0, -1).every((piece) => piece.length >= PIECE_CHARS)).toBe(true);
    expect(pieces.join("")).toBe(text);
    expect(html_in_pieces(text)).toBe(html(text));
  });

  it("keeps a short text whole", () => {
    expect(markdown_pieces("甲\n\n乙")).toEqual(["甲\n\n乙"]);
  });

  it("cuts before a heading line that follows a paragraph without a blank line, not inside an HTML block", () => {
    const text = Array.from({ length: 2_000 }, (_, index) => `## 第${index}节\n段落${index}`).join("\n");
    expect(markdown_pieces(text).length).toBeGreaterThan(10);
    expect(markdown_pieces(`<div>\n${text}`)).toHaveLength(1);
    expect(html_in_pieces(text, 1)).toBe(html(text));
  });
});

describe("a heading line at the margin", () => {
  it("ends a piece, and no heading inside an HTML block does", () => {
    const text = "# 标题\n正文**一**\n## 二\n- 甲\n- 乙";
    expect(markdown_pieces(text, 1)).toEqual(["# 标题\n", "正文**一**\n", "## 二\n", "- 甲\n- 乙"]);
    expect(html_in_pieces(text, 1)).toBe(html(text));
    expect(markdown_pieces("<div>\n# 标题\n正文", 1)).toHaveLength(1);
  });

  it("begins a long table after it without a blank line, cut between its rows", () => {
    const heading = "# 表格\n";
    const head = "| 序号 | 内容 |\n| --- | --- |\n";
    const text = heading + head + items(600, (i) => `| ${i} | **粗体**${i} |`).join("\n");
    const { bounds, continued } = markdown_piece_cut(text, PIECE_CHARS, true);
    expect(bounds.length).toBeGreaterThan(5);
    for (const at of bounds.slice(1, -1)) expect(continued.get(at)).toEqual({ head, at: heading.length });
    expect(html_in_pieces(text)).toBe(html(text));
  });
});

describe("a long run of link definitions", () => {
  const run = items(600, (i) => `[r${i}]: https://example.com/${i} "第${i}个"`).join("\n");

  it("is cut between its definitions, each piece read as they are", () => {
    const text = "见[甲][r1]与[乙][r599]。\n\n" + run + "\n\n末尾[丙][r300]。";
    expect(markdown_piece_cut(text, PIECE_CHARS, true).bounds.length).toBeGreaterThan(5);
    expect(html_in_pieces(text)).toBe(html(text));
  });

  it("is not cut where its lines are a paragraph's", () => {
    const text = "段落\n" + run;
    expect(markdown_piece_cut(text, PIECE_CHARS, true).bounds).toEqual([0, text.length]);
    expect(html_in_pieces(text)).toBe(html(text));
  });
});

const is_ordered_list = (node: RootContent): node is Element => node.type === "element" && node.tagName === "ol";

const items = (count: number, item: (index: number) => string) => Array.from({ length: count }, (_, i) => item(i));

// Long lists the cutter must not cut between their items: read alone, a piece would not go on with
// the list.
const UNCUT_LISTS: Array<[string, string]> = [
  ["in a block quote", items(2_000, (i) => `> - 第${i}项`).join("\n")],
  ["after an empty item and a blank line", "-\n\n" + items(2_000, (i) => `- 第${i}项`).join("\n")],
  ["whose items may be a paragraph's lines", "段落\n" + items(2_000, (i) => `${i + 2}. 第${i}项`).join("\n")],
];

describe("a long list", () => {
  it("is cut between its items, each piece going on with the list, numbered on", () => {
    // The reader numbers the items on from the first, whatever number each is written with.
    const text = "前言\n\n" + items(3_000, (i) => `${i % 2 ? 9 : 3}) 第${i}步\n   - 细节`).join("\n") + "\n\n后文";
    const { bounds, continued } = markdown_piece_cut(text, PIECE_CHARS, true);
    expect(bounds.length).toBeGreaterThan(20);
    for (const [index, at] of bounds.slice(1, -1).entries()) {
      expect(at - bounds[index]).toBeLessThan(PIECE_CHARS + 100);
      const items_before = text.slice(0, at).match(/^\d\)/gm)!.length;
      expect(continued.get(at)).toEqual({ head: "", at: 4, list: { start: 3 + items_before, after_blank: false } });
    }
    expect(html_in_pieces(text)).toBe(html(text));
  });

  it.each(UNCUT_LISTS)("is not cut %s", (_, text) => {
    expect(markdown_piece_cut(text, PIECE_CHARS, true).continued.size).toBe(0);
    expect(html_in_pieces(text)).toBe(html(text));
  });

  // What a piece alone does not know of its list: the number its items go on from, and that a blank
  // line in an earlier run made the whole list loose.
  it("read in pieces is numbered on after every cut, each item written 7", () => {
    const text = items(600, (i) => `7. 第${i}步`).join("\n");
    expect(markdown_piece_cut(text, PIECE_CHARS, true).continued.size).toBeGreaterThan(1);
    const runs = read_in_pieces(text).units.flatMap((unit) => unit.children.filter(is_ordered_list));
    expect(runs.length).toBeGreaterThan(2);
    let next = 7;
    for (const run of runs) {
      expect(run.properties.start ?? 1).toBe(next);
      next += run.children.filter((child) => child.type === "element").length;
    }
    expect(next).toBe(7 + 600);
  });

  it("read in pieces is loose by a blank line in its first run, drawn as the whole list", () => {
    const text = "- 第0项\n\n" + items(600, (i) => `- 第${i + 1}项`).join("\n");
    expect(markdown_piece_cut(text, PIECE_CHARS, true).continued.size).toBeGreaterThan(1);
    expect(html_in_pieces(text)).toBe(html(text));
  });
});

// Characters that take more than one code unit, in a line long enough to be cut inside.
const LONG_LINES = {
  "a letter and its combining mark": "e\u0301",
  "a letter and two marks": "a\u0323\u0302",
  "a family joined by joiners": "👩\u200d👩\u200d👧\u200d👦",
  "an emoji and its skin tone": "👍🏽",
  "a heart and its variation selector": "❤\ufe0f",
  "a flag": "🇨🇳",
};

describe("a line cut inside", () => {
  it.each(Object.entries(LONG_LINES))("is cut between characters, never inside %s", (_, character) => {
    // A first character out of step with the others, so that the cuts fall inside them.
    const line = "x" + character.repeat(Math.ceil((4 * PLAIN_LINE_CHARS) / character.length));
    const text = "前言\n\n" + line + "\n\n后文";
    const { bounds } = markdown_piece_cut(text, PIECE_CHARS, true);
    expect(bounds.length).toBeGreaterThanOrEqual(5);
    for (const at of bounds) expect(is_character_boundary(text, at)).toBe(true);
  });
});

// Texts whose definitions lie in other pieces than their references.
const DEFINED: Array<[string, string]> = [
  ["a reference definition", "见[说明][一]。\n\n中间\n\n[一]: https://example.com"],
  ["a footnote", "正文[^1]。\n\n中间\n\n[^1]: 注释"],
  ["a definition inside a list item", "见[说明][一]。\n\n中间\n\n- [一]: https://example.com"],
  [
    "a reference before its definition",
    '见[说明][一]与[二]。\n\n中间\n\n[一]: https://example.com/1 "题"\n\n[二]: <https://example.com/2>',
  ],
  ["a reference after its definition", "[甲]: https://example.com/a\n\n中间\n\n见[甲]和[甲][]。"],
  [
    "a definition repeated: the first counts",
    "[甲]: https://example.com/first\n\n中间\n\n[甲]: https://example.com/second\n\n见[甲]。",
  ],
  [
    "a definition in a quote, its label in another case",
    "见[ABC 说明]。\n\n中间\n\n> [abc  说明]: https://example.com/q",
  ],
  ["an image reference", "![图][图一]\n\n中间\n\n[图一]: https://example.com/p.png"],
  ["footnotes referenced twice and out of order", "甲[^b]乙[^a]。\n\n中间[^b]\n\n[^a]: 注一\n\n[^b]: 注二\n\n末[^a]"],
  ["a footnote referencing another", "正文[^1]。\n\n中间\n\n[^1]: 见[^2]\n\n[^2]: 再注"],
  ["a footnote of two paragraphs", "正文[^长]。\n\n中间\n\n[^长]: 第一段\n\n    第二段\n\n    代码般缩进\n\n尾"],
  ["brackets without a definition", "[甲] 与 [^乙] 与 [丙][丁]\n\n中间\n\n[戊]: https://example.com"],
  ["indented code first, then a footnote", "    代码\n\n正文[^1]\n\n[^1]: 注"],
  [
    "a long list with a definition inside it",
    Array.from({ length: 300 }, (_, i) => `- 第${i}项 [链][${i % 7}]`).join("\n") +
      "\n\n" +
      Array.from({ length: 7 }, (_, i) => `[${i}]: https://example.com/${i}`).join("\n"),
  ],
];

// The shapes whose definitions the outline does not find: in a list item or a quote.
const OUTLINE_MISSES = new Set([
  "a definition inside a list item",
  "a definition in a quote, its label in another case",
]);

describe("a text with definitions", () => {
  it.each(DEFINED)("%s is read whole, and draws as the whole text does", (_, text) => {
    expect(markdown_pieces(text, 1).length).toBeGreaterThan(1);
    expect(whole_as_page(text)).toBe(html(text));
  });

  it.each(DEFINED)("%s read a piece at a time with the index draws as the whole text does", (_, text) => {
    expect(html_in_pieces(text, 1)).toBe(html(text));
  });

  // Before the index is built, a piece is drawn through the quick outline of the whole text, which
  // reads definitions at the margin alone: a reference whose definition it misses stays the text it
  // is until the index draws it again.
  it.each(DEFINED)("%s read a piece at a time before the index draws as the outline reads it", (name, text) => {
    const before = html_in_pieces(text, 1, false);
    if (!OUTLINE_MISSES.has(name)) return expect(before).toBe(html(text));
    const drawn = document.createElement("div");
    drawn.innerHTML = before;
    for (const [reference] of text.matchAll(/\[[^\]\n]+\](?!:)/g)) expect(drawn.textContent).toContain(reference);
  });

  it("reads labels with punctuation, escapes and references a piece at a time as the whole text draws them", () => {
    const text =
      '见[注-1]与[a\\]b]和[&amp;甲]。\n\n中间\n\n[注-1]: https://example.com/1\n[a\\]b]: <https://example.com/a b> "题\\"&quot;"\n[&amp;甲]: /x';
    // Links are drawn as their text: a reference the reader did not make keeps its brackets.
    expect(html_in_pieces(text, 1)).toContain("见注-1与a]b和&amp;甲");
    expect(html_in_pieces(text, 1)).toBe(html(text));
  });

  it("reads a long text of 500 references and footnotes whole, drawn as the whole text", () => {
    const text =
      Array.from({ length: 500 }, (_, i) => `第${i}段见[链${i}]与注[^${i}]。`).join("\n\n") +
      "\n\n" +
      Array.from({ length: 500 }, (_, i) => `[链${i}]: https://example.com/${i}\n\n[^${i}]: 注${i}`).join("\n\n");
    expect(markdown_pieces(text).length).toBeGreaterThan(5);
    expect(whole_as_page(text)).toBe(html(text));
  });
});
