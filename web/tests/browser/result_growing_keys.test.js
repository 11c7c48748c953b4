// A long result that grows a chapter at every poll, read with the keys in the built page in Chromium
// with smooth scrolling, as WebKit scrolls: the caret stays in the text the member clicked in, and
// every PageDown moves the text a screen, through every poll.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { click_at_rest, open_changing_result } from "./changing_result.js";
import { chapters, paragraph, watch_rest } from "./long_result.js";
import { built_page_suite } from "./support.js";

// About 4 MiB in 400 chapters, read in pieces, and a chapter more at every read.
const BASE = chapters(400);
const grown = (reads) =>
  [BASE, ...Array.from({ length: reads }, (_, read) => `# 补充 ${read + 1}\n\n${paragraph(900_000 + read)}`)].join(
    "\n\n",
  );
const POLLS = 5;

// In the page: the block at the bottom of the screen (the last that begins on it), and where it begins.
function block_at_bottom() {
  const scroller = document.querySelector(".main-shell");
  const { top, bottom } = scroller.getBoundingClientRect();
  let found = null;
  for (const block of document.querySelectorAll(".cv-result-body .cv-result-unit > :is(p, h1)")) {
    const at = block.getBoundingClientRect().top;
    if (at >= top && at < bottom) found = { text: block.textContent, top: at };
  }
  return found;
}

// In the page: where the drawn block of `text` begins, null where none is drawn.
const top_of = (text) =>
  [...document.querySelectorAll(".cv-result-body .cv-result-unit > :is(p, h1)")]
    .find((block) => block.textContent === text)
    ?.getBoundingClientRect().top ?? null;

// In the page: the number of chapters the chapter list counts.
const chapters_counted = () =>
  Number(/^章节导航 (\d+) 节$/.exec(document.querySelector(".cv-contents > summary")?.textContent)?.[1] ?? 0);

describe("the keys over a long result that grows at every poll", () => {
  const suite = built_page_suite(["--enable-smooth-scrolling"]);

  it("move a screen at every PageDown through five polls, the focus in the text", async () => {
    const { page, stop } = await open_changing_result(suite, "t-growing-keys", grown);
    try {
      await page.waitForFunction(chapters_counted, undefined, { polling: "raf" });
      await page.waitForFunction((least) => {
        const summary = document.querySelector(".cv-contents > summary")?.textContent ?? "";
        return Number(/(\d+)/.exec(summary)?.[1] ?? 0) >= least;
      }, 400);
      // The keys go to the text once the member has clicked in it.
      await click_at_rest(page, page.getByText(paragraph(1_003), { exact: true }));
      const first = await page.evaluate(chapters_counted);
      const short = [];
      let presses = 0;
      // Presses until five more readings have been drawn, and one after.
      for (let left = 1; left > 0 || (await page.evaluate(chapters_counted)) < first + POLLS; presses += 1) {
        if ((await page.evaluate(chapters_counted)) >= first + POLLS) left -= 1;
        const screen = await page.evaluate(() => document.querySelector(".main-shell").clientHeight);
        const marked = await page.evaluate(block_at_bottom);
        await page.evaluate(watch_rest);
        await page.keyboard.press("PageDown");
        await page.evaluate(() => window.__rest);
        // The block at the screen's bottom goes up a screen, less the lines the browser keeps in view.
        const now = await page.evaluate(top_of, marked.text);
        if (now === null || marked.top - now < screen / 2) {
          short.push(
            `press ${presses + 1}: moved ${now === null ? "out of the drawn text" : Math.round(marked.top - now)}`,
          );
        }
        const focus = await page.evaluate(() => {
          const text = document.querySelector(".cv-result-body .markdown");
          const anchor = getSelection()?.anchorNode;
          return text.contains(anchor) && anchor !== text
            ? "in the text"
            : `on ${anchor?.nodeName} ${anchor?.className ?? ""}`;
        });
        if (focus !== "in the text") short.push(`press ${presses + 1}: the caret ${focus}`);
      }
      assert.ok(presses > POLLS, `${presses} presses`);
      assert.deepEqual(short, []);
    } finally {
      stop();
    }
  });
});
