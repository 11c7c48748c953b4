// A selection in a result is the text's in one way at every size, in the built page in Chromium
// against the fake service: a click and a Shift+click that end after a link of each kind (and after
// a note's number) copy the text between the ends, in a result drawn whole and in one drawn near the
// view; a selection from the body into the list of notes of a note defined in the middle of the text
// copies the body's part, then the note's; and a selection held through a poll that takes the text
// below 50,000 characters, or above, stays on its characters.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { open_changing_result } from "./changing_result.js";
import { at_rest, chapters, chapters_listed } from "./long_result.js";
import { blocks_of, click_in, copied } from "./selection_clicks.js";
import { built_page_suite } from "./support.js";

const BODY = ".cv-result-body .markdown";

// Each kind of link, as written; what follows it in its paragraph is drawn as " 之后核对".
const LINKS = [
  ["an inline link", "[花店指南](https://a.example/x)"],
  ["a reference link", "[花店指南][指南]"],
  ["an autolink", "<https://a.example/z>"],
  ["a bare www link", "www.a-example.com/w"],
  ["a bare https link", "https://a.example/v"],
  ["a bare mail address", "shop@a-example.com"],
  ["a note's number", "[^注]"],
];
const DEFINED = "\n\n[指南]: https://a.example/y\n\n[^注]: 注释：门店客流。";
const SIZES = [
  ["drawn whole", 40],
  ["drawn near the view", 2_000],
];

describe("a selection in a result, one way at every size", () => {
  const suite = built_page_suite();

  async function open_result(text_at, id) {
    const opened = await open_changing_result(suite, id, text_at);
    await opened.page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await opened.page.locator(`${BODY}:not([aria-busy])`).waitFor();
    return opened;
  }

  for (const [size, count] of SIZES) {
    for (const [kind, link] of LINKS) {
      it(`copies a selection that ends after ${kind}, ${size}`, async () => {
        const block = (n) => `第 ${n} 段：门店客流与复购 ${link} 之后核对价格与库存。`;
        const { text, starts } = blocks_of(count, block, DEFINED);
        assert.equal(text.length > 50_000, count > 100, `the result is ${size}`);
        const { page } = await open_result(() => text, `t-link-${count}-${LINKS.indexOf(kind)}`);
        // From the start of block 2's words to just after block 4's link.
        const place = (n, written, at) => starts[n] + block(n).indexOf(written) + at;
        await click_in(page, { holder: "p", marker: "第 2 段", needle: "门店客流", at: 1 });
        await click_in(page, { holder: "p", marker: "第 4 段", needle: "之后核对", at: 1 }, "Shift");
        const copy = await copied(page);
        assert.ok(
          copy === text.slice(place(2, "门店客流", 1), place(4, " 之后核对", 2)),
          `the text between the ends copied, not ${JSON.stringify(copy.slice(-40))}`,
        );
      });
    }
  }

  it("copies a selection from the body into the list of notes of a note defined mid-text in the order drawn", async () => {
    const block = (n) =>
      `第 ${n} 段：门店客流与复购需要持续跟进${n === 3 ? "[^中]" : ""}，重点核对价格与库存，每周复盘一次。`;
    const note = "[^中]: 注释写在中间：核对价格与库存，记录反馈。";
    const count = 1_500;
    const { text, starts } = blocks_of(count, (n) => block(n) + (n === 700 ? "\n\n" + note : ""));
    assert.ok(text.length > 50_000, "the result is drawn near the view");
    const { page } = await open_result(() => text, "t-notes-mid");
    await page.evaluate(() => {
      const scroller = document.querySelector(".main-shell");
      scroller.scrollTop = scroller.scrollHeight;
    });
    await page.locator(`${BODY} .footnotes li`).waitFor();
    await click_in(page, { holder: "p", marker: `第 ${count} 段`, needle: "核对价格", at: 2 });
    await click_in(page, { holder: ".footnotes li", marker: "注释写在中间", needle: "核对价格", at: 3 }, "Shift");
    const from = starts[count] + block(count).indexOf("核对价格") + 2;
    const listed = text.indexOf("注释写在中间");
    const to = text.indexOf("核对价格", listed) + 3;
    const copy = await copied(page);
    assert.ok(to < from, "the note is defined before the selection's start");
    assert.ok(
      copy === text.slice(from) + "\n" + text.slice(listed, to),
      `the body's part, then the note's, copied: ${JSON.stringify(copy)}`,
    );
  });

  it("copies a selection from the body over notes not drawn into a long list of notes", async () => {
    const notes = 300;
    const block = (n) => `第 ${n} 段：门店客流与复购需要持续跟进${n <= notes ? `[^n${n}]` : ""}，重点核对价格与库存。`;
    const definitions = Array.from({ length: notes }, (_, at) => `[^n${at + 1}]: 注释${at + 1}：门店客流。`);
    const count = 1_500;
    // Defined mid-text: the list's notes come before the selection's start in the text.
    const { text, starts } = blocks_of(count, (n) => block(n) + (n === 700 ? "\n\n" + definitions.join("\n\n") : ""));
    const { page } = await open_result(() => text, "t-notes-long");
    // Each move waits for the scroller and the window at rest, so that what is drawn stays drawn.
    const scroll_to = async (where) => {
      await page.evaluate((to) => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = to === "end" ? scroller.scrollHeight : scroller.scrollTop - 600;
      }, where);
      await at_rest(page);
    };
    const drawn = (words) =>
      page.evaluate(([body, said]) => document.querySelector(body).textContent.includes(said), [BODY, words]);
    await scroll_to("end");
    await page.locator(`${BODY} .footnotes li`, { hasText: `注释${notes}：` }).waitFor();
    while (!(await drawn(`第 ${count} 段`))) await scroll_to("up");
    await click_in(page, { holder: "p", marker: `第 ${count} 段`, needle: "核对价格", at: 2 });
    await scroll_to("end");
    await page.locator(`${BODY} .footnotes li`, { hasText: `注释${notes}：` }).waitFor();
    assert.ok(!(await drawn("注释150：")), "notes between the ends are not drawn");
    await click_in(page, { holder: ".footnotes li", marker: `注释${notes}：`, needle: "客流", at: 1 }, "Shift");
    const from = starts[count] + block(count).indexOf("核对价格") + 2;
    const last = text.indexOf(`注释${notes}：`);
    const listed = definitions.map((definition) => definition.slice(definition.indexOf("注释")));
    listed[notes - 1] = text.slice(last, text.indexOf("客流", last) + 1);
    const copy = await copied(page);
    assert.ok(last < from, "the notes are defined before the selection's start");
    assert.ok(
      copy === [text.slice(from), ...listed].join("\n"),
      `the body's part, then every note's: ${JSON.stringify(copy.slice(-300))}`,
    );
  });

  // A long result and a short one, as many chapters each: the poll takes it from one to the other.
  const LONG = chapters(36);
  const SHORT = LONG.slice(0, LONG.indexOf("\n\n# 第 13 章"));
  const CROSSINGS = [
    ["cuts the text below 50,000 characters, after it", LONG, SHORT, 12],
    ["takes the text above 50,000 characters, after it", SHORT, LONG, 36],
  ];
  for (const [crossing, before, after, listed] of CROSSINGS) {
    it(`keeps a selection on its characters through a poll that ${crossing}`, async () => {
      assert.ok(LONG.length > 100_000 && SHORT.length < 50_000, "the poll crosses 50,000 characters");
      let polled = false;
      const { page, stop } = await open_result(() => (polled ? after : before), `t-cross-${listed}`);
      try {
        await chapters_listed(page, before === LONG ? 36 : 12);
        const spec = (n, at) => ({ holder: "p", marker: `第 ${n} 段`, needle: "核对价格", at });
        await click_in(page, spec(1_002, 1));
        await click_in(page, spec(1_004, 3), "Shift");
        const from = LONG.indexOf("核对价格", LONG.indexOf("第 1002 段")) + 1;
        const to = LONG.indexOf("核对价格", LONG.indexOf("第 1004 段")) + 3;
        const shown = await page.evaluate(() => document.getSelection().toString());
        polled = true;
        await chapters_listed(page, listed);
        assert.ok(LONG.slice(from, to) === (await copied(page)), "the same characters copied");
        assert.equal(await page.evaluate(() => document.getSelection().toString()), shown, "the same selection shown");
      } finally {
        stop();
      }
    });
  }
});
