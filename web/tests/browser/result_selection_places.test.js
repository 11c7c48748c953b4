// A selection in a long result maps each of its ends to the place in the text it is drawn from, in
// the built page in Chromium against the fake service: a click and a Shift+click ten screens down
// after bold words, in table cells, in code, in paragraphs written with character references, and in
// the list of notes copy exactly the text between the ends; a selection from the page's heading
// copies the page's part and the text from its start; Ctrl+A from a button copies the page with the
// whole result; and a selection stays on its characters while polls add text after it or before it.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { open_changing_result } from "./changing_result.js";
import { blocks_of, click_in, copied } from "./selection_clicks.js";
import { built_page_suite } from "./support.js";

const BODY = ".cv-result-body .markdown";

// Each kind of block, drawn in the element `holder` marked by `第 N ` (its number), and a point in the
// drawn characters `needle` (the same in every block), written in the text as `written`.
const KINDS = [
  {
    name: "after bold words",
    block: (n) => `第 ${n} 段：门店客流与复购需要持续跟进，**重点**核对价格与库存，每周复盘一次。`,
    holder: "p",
    needle: "核对价格与库存",
    written: "核对价格与库存",
  },
  {
    name: "in a table cell",
    block: (n) => `| 序号 | 说明 |\n| --- | --- |\n| 第 ${n} 项 | **重点** 核对价格与库存 |`,
    holder: "tr",
    needle: "核对价格与库存",
    written: "核对价格与库存",
  },
  {
    name: "in code",
    // The same code in every item: the item's own words say its number.
    block: (n) => `- 第 ${n} 段代码\n\n  \`\`\`\n  let total = price * count;\n  return total;\n  \`\`\``,
    holder: "li",
    needle: "price * count",
    written: "price * count",
  },
  {
    name: "in a paragraph written with character references",
    block: (n) => `第 ${n} 段：Q&amp;A &lt;门店&gt; 核对价格与库存，每周复盘一次。`,
    holder: "p",
    // Drawn after the references, in the one text the paragraph draws.
    needle: "核对价格与库存",
    written: "核对价格与库存",
  },
];

describe("a selection in a long result, placed in its text", () => {
  const suite = built_page_suite();

  async function open_result(text_at, id = "t-places") {
    const opened = await open_changing_result(suite, id, typeof text_at === "string" ? () => text_at : text_at);
    await opened.page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await opened.page.locator(`${BODY}:not([aria-busy])`).waitFor();
    return opened;
  }

  // The number of the first numbered `holder` drawn at the middle of the view or after it.
  const number_at_middle = (page, holder) =>
    page
      .waitForFunction(
        ([body, selector]) => {
          const scroller = document.querySelector(".main-shell").getBoundingClientRect();
          const middle = (scroller.top + scroller.bottom) / 2;
          for (const element of document.querySelectorAll(`${body} ${selector}`)) {
            const number = /第 (\d+) /.exec(element.textContent)?.[1];
            if (number && element.getBoundingClientRect().bottom >= middle) return Number(number);
          }
          return null;
        },
        [BODY, holder],
      )
      .then((found) => found.jsonValue());

  const scroll_screens = (page, screens) =>
    page.evaluate((count) => {
      const scroller = document.querySelector(".main-shell");
      scroller.scrollTop += count * scroller.clientHeight;
    }, screens);

  for (const kind of KINDS) {
    it(`copies the text between a click and a Shift+click ten screens down, ${kind.name}`, async () => {
      const { text, starts } = blocks_of(3_000, kind.block);
      const { page } = await open_result(text);
      // The character `at` into the needle of block `n`, in the text.
      const place = (n, at) => starts[n] + kind.block(n).indexOf(kind.written) + at;
      await click_in(page, { ...kind, marker: `第 ${3} `, at: 2 });
      await scroll_screens(page, 10);
      const number = await number_at_middle(page, kind.holder);
      await click_in(page, { ...kind, marker: `第 ${number} `, at: 5 }, "Shift");
      const copy = await copied(page);
      assert.ok(number > 20, `the selection runs to block ${number}`);
      assert.equal(copy.length, place(number, 5) - place(3, 2), "every character between the ends copied");
      assert.ok(copy === text.slice(place(3, 2), place(number, 5)), "the text between the ends copied as written");
    });
  }

  // A few notes, and many: listed after the text (many in units of their own), each drawn from the
  // text's places. The first `NOTES * LINKS` paragraphs refer to them in turn, so they are listed in
  // the order they are defined and each lists `LINKS` back-links: few enough that several notes fit
  // on a screen.
  for (const [NOTES, LINKS] of [
    [20, 3],
    [150, 10],
  ]) {
    it(`copies the text between two ends in the list of ${NOTES} notes`, async () => {
      const reference = (n) => (n <= NOTES * LINKS ? `[^n${(n - 1) % NOTES}]` : "");
      const body = blocks_of(1_500, (n) => `第 ${n} 段：门店客流与复购需要持续跟进${reference(n)}，每周复盘一次。`);
      const definition = (n) => `[^n${n}]: 注释 ${n}：门店 **重点**核对价格与库存，每周复盘。`;
      const notes = blocks_of(NOTES, (n) => definition(n - 1));
      const text = body.text + "\n\n" + notes.text;
      const place = (n, at) => body.text.length + 2 + notes.starts[n + 1] + definition(n).indexOf("核对价格") + at;
      const { page } = await open_result(text, `t-notes-${NOTES}`);
      // The result's end, then its last note in view.
      await page.evaluate(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = scroller.scrollHeight;
      });
      const [first, last] = await page
        .waitForFunction((selector) => {
          document.querySelector(`${selector}:last-child`)?.scrollIntoView({ block: "end" });
          const scroller = document.querySelector(".main-shell").getBoundingClientRect();
          const seen = [...document.querySelectorAll(selector)].filter((item) => {
            const box = item.getBoundingClientRect();
            return box.top >= scroller.top && box.bottom <= scroller.bottom;
          });
          const numbers = seen.map((item) => Number(/注释 (\d+)：/.exec(item.textContent)?.[1]));
          return numbers.length > 4 && [numbers[0], numbers.at(-1)];
        }, `${BODY} .footnotes li`)
        .then((found) => found.jsonValue());
      const spec = (n, at) => ({ holder: ".footnotes li", marker: `注释 ${n}：`, needle: "核对价格", at });
      await click_in(page, spec(first, 1));
      await click_in(page, spec(last, 3), "Shift");
      assert.ok(
        text.slice(place(first, 1), place(last, 3)) === (await copied(page)),
        "the notes between the ends copied",
      );
    });
  }

  it("copies a selection from the page's heading into the tenth screen as the page's part, then the text's", async () => {
    const { text, starts } = blocks_of(3_000, KINDS[0].block);
    const { page } = await open_result(text, "t-heading");
    const heading = page.locator("h1").first();
    const title = await heading.textContent();
    const box = await heading.boundingBox();
    await page.mouse.click(box.x + 1, box.y + box.height / 2);
    await scroll_screens(page, 10);
    const number = await number_at_middle(page, "p");
    await click_in(page, { ...KINDS[0], marker: `第 ${number} `, at: 5 }, "Shift");
    const to = starts[number] + KINDS[0].block(number).indexOf(KINDS[0].written) + 5;
    // The page's part as the browser's own selection of it reads.
    const page_part = await page.evaluate((body) => {
      const selection = document.getSelection();
      const { anchorNode, anchorOffset, focusNode, focusOffset } = selection;
      const result = document.querySelector(body);
      const index = [...result.parentNode.childNodes].indexOf(result);
      selection.setBaseAndExtent(anchorNode, anchorOffset, result.parentNode, index);
      const part = selection.toString();
      selection.setBaseAndExtent(anchorNode, anchorOffset, focusNode, focusOffset);
      return part;
    }, BODY);
    const copy = await copied(page);
    assert.ok(page_part.includes(title.slice(1)), "the page's part begins in the heading");
    assert.ok(copy.endsWith("\n" + text.slice(0, to)), "the text from its start to the end copied as written");
    assert.equal(copy.slice(0, -to - 1).trimEnd(), page_part.trimEnd(), "the page's part as the browser copies it");
  });

  it("copies the page with the whole result after Ctrl+A from a button", async () => {
    const { text } = blocks_of(3_000, KINDS[1].block);
    const { page } = await open_result(text, "t-page-all");
    await page.locator(".result-page button").first().focus();
    await page.keyboard.press("Control+A");
    const copy = await copied(page);
    assert.ok(copy.includes(text), "the whole result copied, as written");
    assert.ok(copy.length - text.length < 2_000, `the page's own part: ${copy.length - text.length} characters`);
  });

  // Texts that grow at every poll: a chapter added after what is selected, or before it.
  const chapter = (read) => `## 第 ${read} 次补充\n\n补充内容 ${read}：门店客流与复购需要持续跟进。`;
  const GROWTH = [
    ["after it", (base, reads) => [base, ...Array.from({ length: reads }, (_, at) => chapter(at + 1))].join("\n\n")],
    [
      "before it",
      (base, reads) => [...Array.from({ length: reads }, (_, at) => chapter(reads - at)), base].join("\n\n"),
    ],
  ];
  for (const [where, grown] of GROWTH) {
    it(`keeps a selection on its characters through five polls that add text ${where}`, async () => {
      const { text: base, starts } = blocks_of(3_000, KINDS[0].block);
      const { page, reads, stop } = await open_result((read) => grown(base, Math.min(read, 5)), `t-grows-${where}`);
      try {
        const place = (n, at) => starts[n] + KINDS[0].block(n).indexOf(KINDS[0].written) + at;
        const first = await number_at_middle(page, "p");
        await click_in(page, { ...KINDS[0], marker: `第 ${first} `, at: 2 });
        await scroll_screens(page, 2);
        const last = await number_at_middle(page, "p");
        await click_in(page, { ...KINDS[0], marker: `第 ${last} `, at: 5 }, "Shift");
        const selected = base.slice(place(first, 2), place(last, 5));
        assert.ok(selected.length > 500, `the selection holds ${selected.length} characters`);
        // Five polls drawn: the text holds five chapters more.
        await page.waitForFunction(
          () =>
            Number(/^章节导航 (\d+) 节$/.exec(document.querySelector(".cv-contents > summary")?.textContent)?.[1]) >= 5,
        );
        assert.ok(reads() >= 5, "five polls taken");
        assert.ok(selected === (await copied(page)), "the same characters copied");
        const shown = await page.evaluate(() => document.getSelection().toString());
        assert.ok(
          shown.startsWith("价格与库存") && shown.endsWith(KINDS[0].written.slice(0, 5)),
          "the same selection shown",
        );
      } finally {
        stop();
      }
    });
  }
});
