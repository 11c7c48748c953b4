import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { Chapter } from "./document_model";
import { html_tree_to_react } from "./html_to_react";
import { read_in_pieces, read_whole_as_page, safe_markdown_elements } from "./testing/whole_markdown";

/** A text of `count` chapters, "## 第1节" on, each one `paragraph` long. */
const chapter_text = (count: number, paragraph: string) =>
  Array.from({ length: count }, (_, index) => `## 第${index + 1}节\n\n${paragraph}\n\n`).join("");

// What the page lists for the text drawn whole: its headings of levels 1 to 3 in the drawn page that
// are not kept from view.
function drawn_chapters(text: string): string[] {
  const page = document.createElement("div");
  page.innerHTML = renderToStaticMarkup(safe_markdown_elements(text));
  return Array.from(page.querySelectorAll("h1, h2, h3"))
    .filter((heading) => !heading.classList.contains("sr-only"))
    .map((heading) => heading.textContent?.trim() || "正文");
}

// The chapters the reader finds reading the text whole, or a piece at a time.
const text_chapters = (text: string, least?: number): Chapter[] =>
  least === undefined ? read_whole_as_page(text)!.chapters : read_in_pieces(text, least).chapters;

const CASES: Array<[string, string]> = [
  ["ATX headings of every level", "# 一\n\n## 二 ##\n\n### 三\n\n#### 四\n\n##### 五\n\n###### 六\n\n正文"],
  ["setext headings, one of two lines", "标题一\n===\n\n标题\n二\n---\n\n文字\n\n- 项\n---"],
  [
    "heading marks inside fenced and indented code",
    "```\n# 不是\n\n## 也不是\n```\n\n    # 缩进代码\n\n~~~\n标题\n===\n~~~\n\n## 是",
  ],
  [
    "headings in quotes and list items",
    "> # 引用里的\n>\n> 引\n> ---\n\n- ## 列表里的\n\n1. 项\n   ===\n\n2. ### 第三级",
  ],
  [
    "emphasis, code, links, images and escapes in a heading",
    "## **粗**与*斜*与`码`\n\n## [链接](https://example.com)和![图](a.png)尾\n\n## \\# 转义 &amp; 实体 ~~删~~\n\n## <https://example.com/a>",
  ],
  [
    "raw HTML, drawn as text",
    '<h2>不画成标题</h2>\n\n<div>\n# 在块里\n</div>\n\n## <b>带标签</b>\n\n<h1 class="x">甲</h1>',
  ],
  ["empty headings", "#\n\n## ##\n\n### 有字"],
  ["a heading with a footnote", "## 甲[^1]\n\n正文\n\n[^1]: 注"],
  ["headings right after a list and a table", "- 项\n# 甲\n\n| a | b |\n| - | - |\n| 1 | 2 |\n## 乙"],
  ["a thematic break, not a heading", "段落\n\n---\n\n* * *\n\n## 甲"],
  [
    "plain heading lines and what follows them",
    "## 甲\n- 项\n\n### 乙  二 \n---\n\n#\t丙\r\n正文\n===\n\n##\n\n##不是\n\n####### 不是\n\n#### 四级\n段\n\n# 末",
  ],
  ["a plain heading line whose text is read", "## 第1节 www.example.com\n\n## a_b_c\n\n## 甲 #\n\n## 乙 \\#"],
  ["a heading in a block nested too deep, drawn as plain text", `## 甲\n${"> ".repeat(40)}尾\n\n## 乙`],
];

describe("the chapters of a text", () => {
  it.each(CASES)("%s: as the text drawn whole lists them", (_, text) => {
    const expected = drawn_chapters(text);
    for (const least of [undefined, 1, 2_000]) {
      expect(text_chapters(text, least).map((chapter) => chapter.label)).toEqual(expected);
    }
  });

  it("lists no footnotes' heading, which the page keeps from view", () => {
    // The first heading's label ends with its footnote's number, as the page shows it.
    expect(text_chapters("## 甲[^1]\n\n正文\n\n## 乙\n\n[^1]: 注", undefined).map((chapter) => chapter.label)).toEqual([
      "甲1",
      "乙",
    ]);
  });

  it("places each chapter in the unit that draws it, in the order of the unit's headings", () => {
    const text = chapter_text(40, "先看花茎。".repeat(100));
    const { units, chapters } = read_in_pieces(text);
    expect(units.length).toBeGreaterThan(10);
    expect(chapters).toHaveLength(40);
    chapters.forEach((chapter) => {
      const page = document.createElement("div");
      page.innerHTML = renderToStaticMarkup(html_tree_to_react(units[chapter.unit], {}));
      expect(page.querySelectorAll("h1, h2, h3")[chapter.nth].textContent).toBe(chapter.label);
    });
  });
});
