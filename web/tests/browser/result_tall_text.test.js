// A result of a million one-character paragraphs (3.0 M characters, far under the size cap), in the
// built page in Chromium: laid out at its own heights it would be taller than the engine lays out a
// box (33,554,432 px), so its gaps are drawn at a share of their room. The scroller never asks for
// more, and the scrollbar dragged to its foot, End and Ctrl+End each take the member to the text's
// last line.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { click_at_rest, open_changing_result } from "./changing_result.js";
import { at_rest, watch_rest } from "./long_result.js";
import { built_page_suite } from "./support.js";

const ENGINE_LIMIT_PX = 33_554_432;
const PARAGRAPHS = 1_000_000;
// Each paragraph a letter; the last ones tell where they are.
const LETTERS = [..."abcdefghijklmnopqrstuvwxyz"];
const TALL = [...Array.from({ length: PARAGRAPHS - 1 }, (_, at) => LETTERS[at % LETTERS.length]), "末"].join("\n\n");

// In the page: the scroller's height, and whether the screen shows the text's end: the scroller at
// its foot and the text's last paragraph drawn at the foot of the text's box (what the page shows
// after the text below it), not a gap for it.
function at_the_end() {
  const scroller = document.querySelector(".main-shell");
  const body = document.querySelector(".cv-result-body .markdown");
  const last = [...body.querySelectorAll("p")].at(-1);
  const foot = body.getBoundingClientRect().bottom - (last?.getBoundingClientRect().bottom ?? -Infinity);
  return {
    height: scroller.scrollHeight,
    last:
      last?.textContent === "末" &&
      foot < 32 &&
      scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1,
  };
}

describe("a result taller than the engine lays out", () => {
  const suite = built_page_suite(["--enable-smooth-scrolling"]);

  it("is laid out within the engine's limit, its last line reached by the scrollbar, End and Ctrl+End", async () => {
    assert.ok(TALL.length > 2_900_000, `${TALL.length} characters`);
    const { page, stop } = await open_changing_result(suite, "t-tall-text", () => TALL);
    try {
      await at_rest(page);
      const missed = [];
      const look = async (how) => {
        await at_rest(page);
        const { height, last } = await page.evaluate(at_the_end);
        if (!last || height >= ENGINE_LIMIT_PX)
          missed.push(`${how}: ${height} px, the last line ${last ? "" : "not "}on screen`);
      };
      // The scrollbar dragged to its foot, where the scroller shows its end, at every step of the
      // drawing there.
      await page.evaluate(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = scroller.scrollHeight;
      });
      await look("the scrollbar at its foot");
      // The keys, from the top, once the member has clicked in the text.
      for (const key of ["End", "Control+End"]) {
        await page.evaluate(() => (document.querySelector(".main-shell").scrollTop = 0));
        await at_rest(page);
        await click_at_rest(page, page.locator(".cv-result-body p").first());
        await page.evaluate(watch_rest);
        await page.keyboard.press(key);
        await page.evaluate(() => window.__rest);
        await look(key);
      }
      assert.deepEqual(missed, []);
    } finally {
      stop();
    }
  });
});
