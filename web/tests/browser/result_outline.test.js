// A result over the whole-reading limit with a note and a reference link in every paragraph and the
// definitions at its end, in the built page in Chromium against the fake service, its index of the
// whole text held: its first screen, and its middle after a jump there, are drawn as the whole text
// draws them, from the quick outline the reader takes on opening the text.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { signed_in_with_results } from "./result_member.js";
import { built_page_suite, go } from "./support.js";

const FILLER = "门店客流与复购需要持续跟进，核对价格与库存，每周复盘一次。".repeat(6);
// About 560,000 characters: over the whole-reading limit, read a piece at a time.
const NOTES = 2_300;
const TEXT = [
  ...Array.from({ length: NOTES }, (_, i) => `第${i}段：${FILLER}见[资料${i}][ref${i}]与注释[^n${i}]。`),
  Array.from({ length: NOTES }, (_, i) => `[ref${i}]: https://example.com/report/${i}`).join("\n"),
  ...Array.from({ length: NOTES }, (_, i) => `[^n${i}]: 注释${i}，出处与说明。`),
].join("\n\n");

describe("a long result with notes and references, its index held", () => {
  const suite = built_page_suite();

  async function open_result() {
    const page = await signed_in_with_results(suite, [{ id: "t-outline", result: TEXT }]);
    // Every step of the index fails at once, as the worker answers a step that throws: the page gives
    // the index up, and what is drawn is drawn without it. The steps asked are counted.
    await page.evaluate(() => {
      window.__index_steps = 0;
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (request, ...rest) {
        if (request?.kind !== "index") return post.call(this, request, ...rest);
        window.__index_steps += 1;
        const data = { kind: "failed", doc: request.doc, asked: "index", error: "held" };
        setTimeout(() => this.dispatchEvent(new MessageEvent("message", { data })), 0);
      };
    });
    await go(page, "/results/t-outline");
    return page;
  }

  // Waits until the units in view are drawn and the body has nothing left to draw.
  async function drawn_in_view(page) {
    await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
    await page.waitForFunction(() => {
      const view = document.querySelector(".main-shell").getBoundingClientRect();
      const units = [...document.querySelectorAll(".cv-result-body .cv-result-unit")].filter((unit) => {
        const box = unit.getBoundingClientRect();
        return box.bottom > view.top && box.top < view.bottom;
      });
      return units.length > 0 && units.every((unit) => !unit.classList.contains("cv-result-unit-held"));
    });
  }

  // The paragraphs in view: each one's number, its note's mark and its text.
  const paragraphs_in_view = (page) =>
    page.evaluate(() => {
      const view = document.querySelector(".main-shell").getBoundingClientRect();
      return [...document.querySelectorAll(".cv-result-body .cv-result-unit > p:not(.cv-unit-seam)")]
        .filter((paragraph) => {
          const box = paragraph.getBoundingClientRect();
          return box.bottom > view.top && box.top < view.bottom;
        })
        .map((paragraph) => ({
          number: Number(/^第(\d+)段/.exec(paragraph.textContent)?.[1]),
          mark: paragraph.querySelector("sup")?.textContent ?? null,
          text: paragraph.textContent,
        }));
    });

  // Each paragraph as a result's page draws the whole text: note i's mark its number, i + 1, and
  // reference i its link text.
  function assert_drawn_as_whole(paragraphs) {
    assert.ok(paragraphs.length > 0, "paragraphs are in view");
    for (const { number, mark, text } of paragraphs) {
      assert.ok(Number.isInteger(number), text);
      assert.equal(mark, String(number + 1), text);
      assert.ok(text.endsWith(`见资料${number}与注释${number + 1}。`), text);
    }
  }

  it("draws the first screen and the middle as the whole text draws them, before its index", async () => {
    const page = await open_result();
    await drawn_in_view(page);
    const first = await paragraphs_in_view(page);
    assert.equal(first[0].number, 0);
    assert_drawn_as_whole(first);

    await page.evaluate(() => {
      const scroller = document.querySelector(".main-shell");
      scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
    });
    await page.waitForFunction(() => [...document.querySelectorAll(".cv-result-body p")].length > 0);
    await drawn_in_view(page);
    const middle = await paragraphs_in_view(page);
    assert.ok(middle[0].number > NOTES / 4, `the middle is in view: ${middle[0].number}`);
    assert_drawn_as_whole(middle);
    // The index was asked for, and held: nothing drawn came through it.
    assert.ok((await page.evaluate(() => window.__index_steps)) > 0);
    assert.deepEqual(suite.opened.errors, [], "the page ran without script errors");
  });
});
