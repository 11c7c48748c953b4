import type { Element, Root } from "hast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { toHast } from "mdast-util-to-hast";
import { gfm } from "micromark-extension-gfm";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { html_tree_to_react as html_to_react } from "./html_to_react";
import { safe_components } from "./MarkdownUnit";
import { summary_of } from "./testing/document_summary";
import { joined_units, read_in_pieces, read_whole_as_page, safe_markdown_elements } from "./testing/whole_markdown";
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

const repeat = <T,>(count: number, make: (index: number) => T): T[] => Array.from({ length: count }, (_, i) => make(i));

// A small random source, the same texts on every run.
function random_source(seed: number) {
  let state = seed;
  return (below: number) => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state % below;
  };
}

// Blocks of every kind the service writes, some long enough to be drawn a run of rows at a time.
function generated_text(seed: number): string {
  const pick = random_source(seed);
  const long = () => pick(12) === 0;
  const inline = (i: number) =>
    ["**要点**", "*强调*", "`代码`", "[链接](https://example.com/a)", "[说明][定义]", `注[^n${i % 7}]`, "~~删~~"][
      pick(7)
    ] + "文字".repeat(pick(20));
  const makers = [
    (i: number) => `${"#".repeat(1 + pick(3))} 标题${i}`,
    (i: number) => repeat(1 + pick(3), () => inline(i)).join("\n"),
    () => {
      const rows = long() ? 700 : 3 + pick(30);
      return (
        `| 甲 | 乙 | 丙 |\n| :- | :-: | -: |\n` + repeat(rows, (r) => `| ${r} | ${inline(r)} | 值${r} |`).join("\n")
      );
    },
    () => repeat(long() ? 1_000 : 2 + pick(10), (r) => "  ".repeat(r % 3) + `- 第${r}项 ${inline(r)}`).join("\n"),
    () => repeat(long() ? 2_000 : 2 + pick(8), (r) => `${r + 1}. 步骤${r}`).join("\n"),
    () => repeat(1 + pick(5), (r) => ">".repeat(1 + (r % 3)) + ` 引用${r}`).join("\n"),
    () => "```js\n" + repeat(long() ? 1_500 : 1 + pick(10), (r) => `const 行${r} = ${r};`).join("\n") + "\n```",
    () => "<div>\n<b>标签</b>\n</div>",
    () => '[定义]: https://example.com/def "题"',
    (i: number) => `[^n${i % 7}]: 脚注${i % 7}的内容`,
    () => "---",
  ];
  const text = repeat(20 + pick(40), (i) => makers[pick(makers.length)](i)).join("\n\n");
  return pick(3) === 0 ? text.replace(/\n/g, "\r\n") : text;
}

// Texts whose drawing a cut of the text ahead of reading got wrong.
const SHAPES: Array<[string, string]> = [
  [
    "a table of 120 rows",
    "| 日期 | 渠道 | 播放量 | 转化 |\n| --- | --- | ---: | ---: |\n" +
      repeat(120, (i) => `| 12-${i % 30} | 抖音 | ${i * 137} | ${i % 9}% |`).join("\n"),
  ],
  ["a fenced code block holding one very long line", "```text\n" + "x".repeat(20_500) + "\n# load rows\n```\n\n尾"],
  [
    "a line that leaves a direction isolate open and ends in a reference",
    "\u2068甲 &amp;\n\u2067乙 &copy;\n\n| \u2066丙 &lt; |\n| - |",
  ],
  [
    "5,000 link references with their definitions at the end",
    repeat(5_000, (i) => `见[说明${i}]。`).join("\n\n") +
      "\n\n" +
      repeat(5_000, (i) => `[说明${i}]: https://example.com/${i}`).join("\n"),
  ],
  [
    "footnotes referenced throughout, the notes at the end",
    repeat(300, (i) => `第${i}段[^${i}]。`).join("\n\n") + "\n\n" + repeat(300, (i) => `[^${i}]: 注${i}`).join("\n\n"),
  ],
  ["line ends of every kind", "# 甲\r\n正文\r乙行\n\n- 项\r- 项二\r\r```\r代码\r```\r"],
  ["a long list, nested", repeat(3_000, (i) => "  ".repeat(i % 4) + `- 第${i}项`).join("\n")],
  ["a long table", "| 甲 | 乙 |\n| - | - |\n" + repeat(3_000, (i) => `| ${i} | 内容${i} |`).join("\n")],
  ["a long code block", "~~~\n" + repeat(4_000, (i) => `行${i}\tcode();`).join("\n") + "\n~~~"],
  ["a long block quote", repeat(4_000, (i) => `> 引用${i}`).join("\n")],
  ["an HTML comment never closed", "<!--\n" + repeat(3_000, (i) => `第${i}行`).join("\n")],
];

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

// The whole text drawn by the common Markdown-to-HTML step, apart from our reader.
const drawn_apart = (text: string) =>
  summary_of([
    toHast(fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] }), {
      footnoteLabel: "脚注",
    }) as Root,
  ]);

// Texts long enough to be read a piece at a time, of blocks that run over many pieces.
const LONG_SHAPES: Array<[string, string]> = [
  [
    "a table of 20,000 rows",
    "| 日期 | 渠道 | 播放量 |\n| --- | :-: | ---: |\n" +
      repeat(20_000, (i) => `| 12-${i % 30} | 渠道${i % 7} | ${i * 13} |`).join("\n"),
  ],
  [
    "a code block of more than 50,000 characters",
    "前言\n\n```py\n" + repeat(3_000, (i) => `    value_${i} = compute(${i})  # 行`).join("\n") + "\n```\n\n后文",
  ],
  [
    "a note and a reference link in every paragraph, the definitions at the end",
    repeat(600, (i) => `第${i}段[^n${i % 50}]见[说明${i % 40}]，再看[甲][说明${(i + 1) % 40}]。`).join("\n\n") +
      "\n\n" +
      repeat(40, (i) => `[说明${i}]: https://example.com/${i} "题${i}"`).join("\n") +
      "\n\n" +
      repeat(50, (i) => `[^n${i}]: 注${i}，见[说明${i % 40}]`).join("\n\n"),
  ],
  [
    "100 chapters with numbered lists",
    repeat(
      100,
      (i) =>
        `## 第${i + 1}章\n\n${"正文，先看花茎。".repeat(40)}\n\n` + repeat(5, (r) => `${r + 1}. 第${r}步`).join("\n"),
    ).join("\n\n"),
  ],
  [
    "a list of 20,000 items with nested items, its last item a task",
    repeat(20_000, (i) =>
      i === 19_999 ? "- [x] 完成" : `- 第${i}项` + (i % 3 ? "" : `\n  - 子项${i}\n    1. 细节`),
    ).join("\n"),
  ],
  // The reader numbers items on from the first, whatever number each is written with.
  ["an ordered list of 5,000 items, each written 7", repeat(5_000, (i) => `7. 第${i}步`).join("\n")],
  [
    "a list of 3,000 items, loose by one blank line near its end",
    repeat(3_000, (i) => `* 条目${i}` + (i === 2_990 ? "\n" : "")).join("\n"),
  ],
];

describe("a text read a piece at a time, through the index of the whole text", () => {
  const cases: Array<[string, string]> = [
    ...SHAPES,
    ...repeat(12, (seed): [string, string] => [`generated text ${seed}`, generated_text(seed + 1)]),
    ...LONG_SHAPES,
  ];

  it.each(cases)("draws %s as the whole text is drawn", (_, text) => {
    const { units, chapters } = read_in_pieces(text);
    const { broken, ...drawn } = summary_of(units);
    const { broken: _none, ...whole } = drawn_apart(text);
    expect(broken).toEqual([]);
    expect(drawn).toEqual(whole);
    expect(chapters.map((chapter) => chapter.label)).toEqual(whole.chapters);
    for (const { label, unit, nth } of chapters) {
      expect(summary_of([units[unit]]).chapters[nth]).toBe(label);
    }
  });
});
