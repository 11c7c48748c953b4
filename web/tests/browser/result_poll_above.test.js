// A long result whose poll removes a paragraph far above the member's place, in the built page in
// Chromium with smooth scrolling, as WebKit scrolls: the paragraph read stays where it is on screen,
// and PageDown, End and Home act on every press after the poll, whether it kept the member's caret or
// selection or let the selection go.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { click_at_rest, open_changing_result } from "./changing_result.js";
import { chapters, chapters_listed, first_on_screen, paragraph, presses_missed, watch_rest } from "./long_result.js";
import { built_page_suite } from "./support.js";

// Some 1.34 M characters in 480 chapters: read in pieces and drawn near the view only.
const COUNT = 480;
const FULL = chapters(COUNT);
// The paragraph removed, in the second chapter, far above the member's place in the middle.
const REMOVED = paragraph(2_005);
const without = (text, gone) => text.replace(`${gone}\n\n`, "");

// In the page: where the drawn paragraph of `text` begins on screen and in the text; null where none is drawn.
const drawn_paragraph = (text) => {
  const found = [...document.querySelectorAll(".cv-result-body p")].find((block) => block.textContent === text);
  return found ? { top: found.getBoundingClientRect().top, at: Number(found.dataset.at) } : null;
};

// In the page: the block at the bottom of the screen (the last that begins on it), and where.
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

// In the page: what the member's selection holds, as a copy would take it.
const selected = () => getSelection()?.toString() ?? "";

// How the member holds the paragraph read when the poll comes (a caret, or characters 6 to 20 of it
// selected), and which paragraph the poll removes: one far above, in a gap, or one among the units
// drawn above it. A poll that also changes the paragraph's first characters lets the selection go.
const before_read = (read, count) => paragraph(Number(/第 (\d+) 段/.exec(read)[1]) - count);
const across_start = (text, read) => text.replace(read, read.replace(/^第(.*?)段/, "另$1节"));
const HOLDS = [
  { name: "a caret in it", select: false, poll: (text) => without(text, REMOVED) },
  {
    name: "a caret in it, among the drawn units",
    select: false,
    poll: (text, read) => without(text, before_read(read, 30)),
  },
  { name: "a selection in it", select: true, poll: (text) => without(text, REMOVED), kept: true },
  {
    name: "a selection the poll lets go",
    select: true,
    poll: (text, read) => across_start(without(text, REMOVED), read),
  },
];

describe("a poll that removes a paragraph above the member's place", () => {
  const suite = built_page_suite(["--enable-smooth-scrolling"]);

  for (const { name, select, poll, kept = false } of HOLDS) {
    it(`keeps the place, and the keys act on every press after it, with ${name}`, async () => {
      let changed = null;
      const { page, stop } = await open_changing_result(suite, "t-poll-above", () => changed ?? FULL);
      try {
        await chapters_listed(page, COUNT);
        // The member reads in the middle of the text.
        await page.evaluate(() => {
          const scroller = document.querySelector(".main-shell");
          scroller.scrollTop = scroller.scrollHeight / 2;
        });
        const read = await (await page.waitForFunction(first_on_screen)).jsonValue();
        await click_at_rest(page, page.getByText(read, { exact: true }));
        if (select) {
          await page.evaluate((text) => {
            const found = [...document.querySelectorAll(".cv-result-body p")].find(
              (block) => block.textContent === text,
            );
            getSelection().setBaseAndExtent(found.firstChild, 6, found.firstChild, 20);
          }, read);
        }
        const part = read.slice(6, 20);
        assert.equal(await page.evaluate(selected), select ? part : "");
        const before = await page.evaluate(drawn_paragraph, read);
        // Every frame until the poll's reading is drawn: where the paragraph read is on screen.
        await page.evaluate((text) => {
          const tops = [];
          window.__tops = tops;
          const look = () => {
            const number = (said) => /(\d+) [段节]/.exec(said)?.[1];
            const found = [...document.querySelectorAll(".cv-result-body p")].find(
              (block) => number(block.textContent) === number(text),
            );
            tops.push(found ? found.getBoundingClientRect().top : null);
            if (window.__tops === tops) requestAnimationFrame(look);
          };
          requestAnimationFrame(look);
        }, read);
        changed = poll(FULL, read);
        // The paragraph read is drawn from the polled text: it begins that much earlier in it.
        const moved_to = before.at - FULL.length + changed.length;
        await page.waitForFunction(
          ([text, at]) =>
            [...document.querySelectorAll(".cv-result-body p")].some(
              (block) => Number(block.dataset.at) === at && block.textContent.endsWith(text.slice(text.indexOf("："))),
            ),
          [read, moved_to],
        );
        stop();
        const tops = await page.evaluate(() => {
          const taken = window.__tops;
          window.__tops = null;
          return taken;
        });
        assert.deepEqual(
          tops.filter((top) => top === null || Math.abs(top - before.top) > 1),
          [],
          `the paragraph read stays at ${before.top} px through ${tops.length} frames`,
        );
        assert.equal(await page.evaluate(selected), kept ? part : "");

        const missed = [];
        const screen = await page.evaluate(() => document.querySelector(".main-shell").clientHeight);
        for (let press = 0; press < 2; press += 1) {
          const marked = await page.evaluate(block_at_bottom);
          await page.evaluate(watch_rest);
          await page.keyboard.press("PageDown");
          await page.evaluate(() => window.__rest);
          const now = await page.evaluate(
            (text) =>
              [...document.querySelectorAll(".cv-result-body .cv-result-unit > :is(p, h1)")]
                .find((block) => block.textContent === text)
                ?.getBoundingClientRect().top ?? null,
            marked.text,
          );
          if (now === null || marked.top - now < screen / 2)
            missed.push(`PageDown ${press + 1}: moved ${now === null ? "out of the drawn text" : marked.top - now}`);
        }
        const ends = [
          ["End", "end"],
          ["Home", "top"],
          ["End", "end"],
          ["Home", "top"],
        ];
        assert.deepEqual([...missed, ...(await presses_missed(page, ends))], []);
      } finally {
        stop();
      }
    });
  }
});
