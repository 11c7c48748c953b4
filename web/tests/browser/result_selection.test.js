// A selection in a result, in the built page in Chromium against the fake service: across a long
// result drawn near the view, a click, ten screens down a Shift+click and a copy take every character
// of the text between the two ends, and select-all takes the whole text; a short result drawn whole
// copies the same way, and select-all selects that result alone.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { open_changing_result } from "./changing_result.js";
import { copied } from "./selection_clicks.js";
import { built_page_suite } from "./support.js";

const paragraph = (number) => `第 ${number} 段：门店客流与复购需要持续跟进，**重点**核对价格与库存，每周复盘一次。`;
// Chapters of `per` paragraphs, `count` paragraphs in all.
const result_text = (count, per) =>
  Array.from({ length: count }, (_, at) =>
    at % per === 0 ? `## 第 ${at / per + 1} 章\n\n${paragraph(at + 1)}` : paragraph(at + 1),
  ).join("\n\n");
// About 1.6 million characters (3 MiB as the service sends it): drawn near the view.
const LONG = result_text(30_000, 40);
// About 20,000 characters: drawn whole.
const SHORT = result_text(400, 40);

const BODY = ".cv-result-body .markdown";

describe("a selection in a result", () => {
  const suite = built_page_suite();

  // The result opened, its text drawn and the clipboard the page's to write and the test's to read.
  async function open_result(text) {
    const { page } = await open_changing_result(suite, "t-selection", () => text);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.locator(`${BODY}:not([aria-busy])`).waitFor();
    return page;
  }

  // Scrolls the result `screens` screens down and gives the number of the paragraph then drawn at
  // the middle of the view or first after it.
  async function scroll_screens(page, screens) {
    await page.evaluate((count) => {
      const scroller = document.querySelector(".main-shell");
      scroller.scrollTop += count * scroller.clientHeight;
    }, screens);
    const number = await page.waitForFunction((body) => {
      const scroller = document.querySelector(".main-shell").getBoundingClientRect();
      const middle = (scroller.top + scroller.bottom) / 2;
      for (const block of document.querySelectorAll(`${body} p`)) {
        const box = block.getBoundingClientRect();
        if (box.bottom >= middle) return Number(/^第 (\d+) 段/.exec(block.textContent)?.[1]);
      }
      return null;
    }, BODY);
    return number.jsonValue();
  }

  // Clicks inside the first text of paragraph `number`, `at` characters in, with `modifier` held,
  // again until the click lands there (the page may move the paragraph by a frame as it draws
  // around it); gives the end of the selection the click made: its node's characters and offset.
  async function click_in(page, number, at, modifier) {
    for (let tries = 0; ; tries += 1) {
      const point = await page.evaluate(
        ([body, start, offset]) => {
          const block = [...document.querySelectorAll(`${body} p`)].find((element) =>
            element.textContent.startsWith(start),
          );
          const range = document.createRange();
          range.setStart(block.firstChild, offset);
          range.setEnd(block.firstChild, offset + 1);
          const box = range.getBoundingClientRect();
          return [box.left + 1, box.top + box.height / 2];
        },
        [BODY, `第 ${number} 段：`, at],
      );
      if (modifier) await page.keyboard.down(modifier);
      await page.mouse.click(...point);
      if (modifier) await page.keyboard.up(modifier);
      const end = await page.evaluate(() => {
        const selection = document.getSelection();
        return { data: selection.focusNode?.data ?? "", offset: selection.focusOffset };
      });
      if (end.data.startsWith(`第 ${number} 段：`)) return end;
      assert.ok(tries < 10, `a click lands in paragraph ${number}: ${JSON.stringify(end)}`);
    }
  }

  // Where a selection's end falls in `text`: its node's characters are found there once.
  const offset_in = (text, { data, offset }) => {
    const found = text.indexOf(data);
    assert.ok(found >= 0 && text.indexOf(data, found + 1) < 0, `"${data}" is in the text once`);
    return found + offset;
  };

  it("copies the text between a click and a Shift+click ten screens down", async () => {
    const page = await open_result(LONG);
    const start = await click_in(page, 3, 4);
    const number = await scroll_screens(page, 10);
    const end = await click_in(page, number, 6, "Shift");
    const from = offset_in(LONG, start);
    const to = offset_in(LONG, end);
    assert.ok(to - from > 5_000, `the selection holds ${to - from} characters`);
    const text = await copied(page);
    assert.equal(text.length, to - from, "every character between the ends copied");
    assert.ok(text === LONG.slice(from, to), "the text between the ends copied as written");
  });

  it("copies the whole of a long result after select-all", async () => {
    const page = await open_result(LONG);
    await click_in(page, 3, 4);
    await page.keyboard.press("Control+A");
    const whole = await copied(page);
    assert.equal(whole.length, LONG.length, "every character of the result copied");
    assert.ok(whole === LONG, "the result copied as written");
  });

  it("copies the text between the ends in a short result drawn whole, and selects that result alone with select-all", async () => {
    const page = await open_result(SHORT);
    await click_in(page, 2, 4);
    const number = await scroll_screens(page, 2);
    await click_in(page, number, 6, "Shift");
    const selected = await page.evaluate(() => document.getSelection().toString());
    assert.ok(selected.startsWith("段：") && selected.includes(`第 ${number - 1} 段：`), "the selection is made");
    // A text drawn whole is copied as one drawn near the view: the text's own characters between the ends.
    const copy = await copied(page);
    assert.ok(SHORT.includes(copy) && copy.includes("**重点**"), "the text as written");
    assert.equal(copy.replaceAll("**", ""), selected);

    await page.keyboard.press("Control+A");
    const in_result = await page.evaluate(
      (body) => document.querySelector(body) === document.getSelection().getRangeAt(0).commonAncestorContainer,
      BODY,
    );
    assert.ok(in_result, "the result alone selected");
    assert.equal(await copied(page), SHORT, "the whole result, as written");
  });
});
