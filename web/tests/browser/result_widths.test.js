// A long result read at its middle in the built page in Chromium, the window narrowed a little or
// step by step: whatever the layout's width, the block at the screen's top stays the same one, though
// every height of the text (drawn and estimated) changes with the width.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { open_changing_result } from "./changing_result.js";
import { at_rest, chapters, chapters_listed } from "./long_result.js";
import { built_page_suite } from "./support.js";

// About 4 MiB in 400 chapters: read in pieces and drawn near the view only.
const LONG = chapters(400);
const HEIGHT = 800;

// In the page: the first block of the text that reaches below the scroller's top (the line the page
// holds, whatever the frame draws over it), and how far below that line it begins.
function block_at_top() {
  const scroller = document.querySelector(".main-shell");
  const top = scroller.getBoundingClientRect().top;
  const blocks = document.querySelectorAll(".cv-result-body .cv-result-unit > :not(.cv-unit-seam)");
  for (const block of blocks) {
    const box = block.getBoundingClientRect();
    if (box.bottom > top) return { text: block.textContent.slice(0, 40), at: Math.round(box.top - top) };
  }
  return null;
}

const WALKS = [
  ["narrowed from 900 to 850 px", [850]],
  ["walked from 900 to 700 px in 10 px steps", Array.from({ length: 20 }, (_, step) => 890 - 10 * step)],
  ["widened from 700 to 1,200 px in 50 px steps", [700, ...Array.from({ length: 10 }, (_, step) => 750 + 50 * step)]],
];

describe("a long result read at its middle as the window's width changes", () => {
  const suite = built_page_suite();

  for (const [walk, widths] of WALKS) {
    it(`keeps the block at the screen's top in place, ${walk}`, async () => {
      const { page, stop } = await open_changing_result(suite, "t-widths", () => LONG);
      try {
        await chapters_listed(page, 400);
        await page.setViewportSize({ width: 900, height: HEIGHT });
        await at_rest(page);
        await page.evaluate(() => {
          const scroller = document.querySelector(".main-shell");
          scroller.scrollTop = scroller.scrollHeight * 0.45;
        });
        await at_rest(page);
        const held = await page.evaluate(block_at_top);
        assert.ok(held, "a block is in view");
        const lost = [];
        for (const width of widths) {
          await page.setViewportSize({ width, height: HEIGHT });
          await at_rest(page);
          const now = await page.evaluate(block_at_top);
          if (now?.text !== held.text) lost.push(`${width} px: ${JSON.stringify(now)}`);
        }
        assert.deepEqual(lost, [], `held ${JSON.stringify(held)}`);
      } finally {
        stop();
      }
    });
  }
});
