// A long result read in the built page in Chromium with smooth scrolling, as WebKit scrolls: the keys
// that scroll a page take the member to the very end and the very top of the text on every press,
// however the window draws and measures the text while the browser moves the screen.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { click_at_rest, open_changing_result } from "./changing_result.js";
import { press_in_list } from "./focused_entry.js";
import { chapters, chapters_listed, paragraph, presses_missed } from "./long_result.js";
import { built_page_suite } from "./support.js";

// About 4 MiB in 400 chapters: read in pieces and drawn near the view only.
const LONG = chapters(400);

describe("the keys over a long windowed result", () => {
  // WebKit moves the screen for these keys over some frames; Chromium does when asked to.
  const suite = built_page_suite(["--enable-smooth-scrolling"]);

  it("reach the very end and the very top on every press", async () => {
    const { page, stop } = await open_changing_result(suite, "t-long-keys", () => LONG);
    try {
      await chapters_listed(page, 400);
      // The keys go to the text once the member has clicked in it.
      await click_at_rest(page, page.getByText(paragraph(1_000), { exact: true }));
      const PRESSES = [
        ["End", "end"],
        ["Home", "top"],
        ["Control+End", "end"],
        ["Control+Home", "top"],
        ["End", "end"],
        ["Home", "top"],
      ];
      assert.deepEqual(await presses_missed(page, PRESSES), []);
    } finally {
      stop();
    }
  });

  // A list drawn whole and one drawn near its view only.
  for (const count of [20, 400]) {
    it(`move between the ${count} chapters of the chapter list as in a list, the focus kept in it`, async () => {
      const { page, stop } = await open_changing_result(suite, `t-chapter-keys-${count}`, () => chapters(count));
      try {
        await chapters_listed(page, count);
        await page.locator(".cv-contents > summary").click();
        await page.locator(".cv-contents nav button").first().focus();
        const chapter = async (key) => {
          const label = await press_in_list(page, ".cv-contents nav", key);
          return Number(/第 (\d+) 章/.exec(label)?.[1]);
        };
        const MOVES = [
          ["ArrowDown", 2],
          ["ArrowDown", 3],
          ["End", count],
          ["ArrowUp", count - 1],
          ["ArrowDown", count],
          ["ArrowDown", 1],
          ["ArrowUp", count],
          ["Home", 1],
          ["End", count],
        ];
        const reached = [];
        for (const [key] of MOVES) reached.push(await chapter(key));
        assert.deepEqual(
          reached,
          MOVES.map(([, wanted]) => wanted),
        );
      } finally {
        stop();
      }
    });
  }
});
