import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Cut } from "./document_model";
import { MarkdownUnit, safe_components } from "./MarkdownUnit";
import { unit_place, unit_point, unit_source } from "./selection_in_unit";
import { reference_names, take_named_references } from "./named_references";
import { decode_names_in_page } from "./names_in_page";
import { read_whole } from "./whole_reading";

describe("the part of the text a unit is drawn from", () => {
  const WHOLE: Cut = { pieces: [0, 300], units: [0, 100, 200, 300, 400] };
  const PIECES: Cut = { pieces: [0, 150, 300], units: [0, 100, 150, 200, 300] };
  it.each([
    ["a unit of a text read whole: the unit itself", WHOLE, 1, [100, 200]],
    ["a unit of a text read a piece at a time: on to its piece's end", PIECES, 0, [0, 150]],
    ["a piece's last unit: the unit itself", PIECES, 1, [100, 150]],
    ["a unit of the notes after the text: the text's end", WHOLE, 3, [300, 300]],
  ] as const)("%s", (_, cut, unit, source) => {
    expect(unit_source(cut, unit, 300)).toEqual(source);
  });
});

// Each part of the text below: a paragraph, or a block, as it is written, and a selection in its
// drawing, from the start of the characters `from` draws to the end of those `to` draws; `[drawn,
// written]`, the characters drawn and how the text writes them, which it holds once.
type Ends = { from: readonly [string, string]; to: readonly [string, string] };
const same = (characters: string) => [characters, characters] as const;
const PARTS: Array<{ name: string; part: string } & Ends> = [
  { name: "after bold words", part: "甲乙 **粗体** 之后丙丁", from: same("体"), to: same("之后丙") },
  { name: "a table cell", part: "| 头 | 列 |\n| - | - |\n| 戊 | **己** 庚辛 |", from: same("己"), to: same(" 庚辛") },
  {
    name: "character references",
    part: "Q&amp;A &lt;壬&#x7678;&gt; 子",
    from: same("Q"),
    to: ["A <壬癸>", "A &lt;壬&#x7678;&gt;"],
  },
  { name: "escapes", part: "\\*丑\\* \\_寅卯\\_", from: ["*丑", "\\*丑"], to: ["_寅", "\\_寅"] },
  { name: "a code span", part: "说 `a&amp;b\\*` 完", from: same("&amp"), to: same("b\\*") },
  { name: "a quoted paragraph's next line", part: "> 辰巳午\n> 未申酉", from: same("巳"), to: same("未申") },
  { name: "a list item's next line", part: "- 戌亥\n  乾坤", from: same("亥"), to: same("乾") },
  { name: "a hard break", part: "震巽  \n坎离", from: same("巽"), to: same("坎") },
  {
    name: "code in a quote",
    part: "> ```js\n>   let a = 3;\n>   let b = 4;\n> ```",
    from: same("= 3"),
    to: same("  let b"),
  },
  { name: "indented code", part: "      x = 5\n      y = 6", from: same("x"), to: same("  y") },
  { name: "a note's number", part: "艮兑[^一]日月", from: same("兑"), to: ["1日", "[^一]日"] },
  { name: "the list of notes", part: "[^一]: 注释 **金木** 水火", from: same("木"), to: same(" 水") },
  { name: "direction controls", part: "\u202e反向 *星宿*。", from: same("宿"), to: same("。") },
  { name: "after an inline link", part: "春 [夏秋](https://a.com/x) 冬东", from: same("夏"), to: same(" 冬") },
  {
    name: "after a reference link",
    part: "南 [西北][参] 梅兰\n\n[参]: https://b.com",
    from: same("西"),
    to: same(" 梅"),
  },
  { name: "after an autolink", part: "竹 <https://c.com/y> 菊琴", from: same("竹"), to: same(" 菊") },
  { name: "after a bare www link", part: "棋 www.d.com/z 书画", from: same("d.com"), to: same(" 书") },
  { name: "after a bare https link", part: "山 https://e.com/w 川风", from: same("山"), to: same(" 川") },
  { name: "after a bare mail address", part: "云 f@g.org 雷电", from: same("g.org"), to: same(" 雷") },
  { name: "a bare link after a reference", part: "叶&amp;www.k.com 根茎", from: same("k.com"), to: same(" 根") },
  {
    name: "text after a bare link found after a reference",
    part: "枝&#x26;www.m.org，&lt;桃&gt; 果",
    from: same("m.org"),
    to: ["<桃> 果", "&lt;桃&gt; 果"],
  },
  { name: "in a link's text", part: "花 [鸟&amp;鱼](https://h.com) 虫", from: same("花"), to: ["鸟&", "鸟&amp;"] },
  { name: "after a note's number", part: "松柏[^二]江河\n\n[^二]: 湖", from: same("松"), to: ["柏2", "柏[^二]"] },
  { name: "HTML written in the text", part: "<div>\n红 &amp; \\橙\n</div>", from: same("红"), to: same("&amp; \\橙") },
  {
    name: "an escape in code in a table cell",
    part: "| 黄 |\n| - |\n| `q\\|z` 绿 |",
    from: same("q"),
    to: ["|z", "\\|z"],
  },
];
const TEXT = PARTS.map(({ part }) => part).join("\n\n");
take_named_references(decode_names_in_page(reference_names(TEXT)));

describe("a point in a drawn unit", () => {
  const { cut, blocks } = read_whole(TEXT);
  const drawn = safe_components();
  const units = cut.units.slice(1).map((_, unit) => unit);
  const draw = () =>
    render(
      <div>
        {units.map((unit) => (
          <div key={unit} data-unit={unit}>
            <MarkdownUnit text={TEXT} cut={cut} unit={unit} blocks={blocks} drawn={drawn} placed />
          </div>
        ))}
      </div>,
    );
  // The point `into` the drawn characters `drawn` (which span two texts at most, the point in the
  // one `into` falls in), and its unit's element.
  const find = (container: HTMLElement, drawn: string, into = 0) => {
    const texts: Text[] = [];
    const walker = document.createTreeWalker(container, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) texts.push(node);
    for (const [index, node] of texts.entries()) {
      const joined = node.data + (texts[index + 1]?.data ?? "");
      const at = joined.indexOf(drawn);
      if (at < 0 || at >= node.length) continue;
      const point =
        at + into <= node.length
          ? { node, offset: at + into }
          : { node: texts[index + 1], offset: at + into - node.length };
      return { point, holder: node.parentElement!.closest<HTMLElement>("[data-unit]")! };
    }
    throw new Error(`"${drawn}" is drawn`);
  };

  it.each(PARTS)("is the text's own place in $name", ({ from, to }) => {
    const { container } = draw();
    const start = find(container, from[0]);
    const end = find(container, to[0], to[0].length);
    const part = TEXT.indexOf(PARTS.find((each) => each.from === from)!.part);
    const written = TEXT.slice(TEXT.indexOf(from[1], part), TEXT.indexOf(to[1], part) + to[1].length);
    const at = unit_point(TEXT, start.holder, start.point, "start")!;
    expect(TEXT.slice(at, unit_point(TEXT, end.holder, end.point, "end")!)).toBe(written);
    // And back: the place in the text is drawn where the point was.
    expect(unit_place(TEXT, start.holder, at, "start")).toEqual(start.point);
    expect(unit_place(TEXT, end.holder, at + written.length, "end")).toEqual(end.point);
  });

  it("places a point between drawn texts at the text inside the selection", () => {
    const { container } = draw();
    const { point, holder } = find(container, "之后丙");
    const paragraph = point.node.parentElement!;
    const bold = TEXT.indexOf("粗体");
    // Before the bold words' element, and after it.
    const at = [...paragraph.childNodes].indexOf(paragraph.querySelector("strong")!);
    expect(unit_point(TEXT, holder, { node: paragraph, offset: at }, "start")).toBe(bold);
    expect(unit_point(TEXT, holder, { node: paragraph, offset: at + 1 }, "end")).toBe(bold + 2);
    // A note's link back, drawn from no characters: the end of the note's text before it.
    const back = find(container, "↩", 1);
    expect(unit_point(TEXT, back.holder, back.point, "end")).toBe(TEXT.indexOf(" 水火") + 3);
  });

  it("keeps a selection in its blocks when the unseen copy of the block before comes", () => {
    const long = Array.from({ length: 120 }, (_, at) => `第 ${at + 1} 段：门店客流与复购需要持续跟进。`).join("\n\n");
    const reading = read_whole(long);
    const one = (before?: typeof reading.blocks) => (
      <MarkdownUnit text={long} cut={reading.cut} unit={1} blocks={reading.blocks} before={before} drawn={drawn} />
    );
    const { container, rerender } = render(one());
    const node = container.querySelector("p")!.firstChild as Text;
    const data = node.data;
    document.getSelection()!.setBaseAndExtent(node, 2, node, 4);
    act(() => rerender(one(reading.blocks)));
    expect(container.querySelector(".cv-unit-seam")).not.toBeNull();
    expect(node.isConnected && node.data).toBe(data);
    expect(document.getSelection()!.anchorNode).toBe(node);
  });
});
