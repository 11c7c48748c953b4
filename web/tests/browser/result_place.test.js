// A result whose text changes at every poll, in the built page in Chromium against the fake service:
// the paragraph the member reads stays where it is on screen whether the text grows after it or
// above it, a control under the pointer after the text stays under it, and the section chooser's
// preview shows the chosen section of a long text from its start.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { click_at_rest, open_changing_result, pointer_onto } from "./changing_result.js";
import { built_page_suite } from "./support.js";

const paragraph = (number) =>
  `第 ${number} 段：门店客流与复购需要持续跟进，重点核对价格与库存，每周复盘一次，记录顾客反馈并调整陈列。`;
// About 250,000 characters: read whole.
const PARAGRAPHS = ["# 经营报告", ...Array.from({ length: 3_000 }, (_, index) => paragraph(index + 1))].join("\n\n");
// What read number `read` adds: a chapter of its own, so that the chapter list counts the readings drawn.
const addition = (read) => `## 第 ${read} 次补充\n\n${paragraph(100_000 + read)}`;

describe("a result whose text changes at every poll", () => {
  const suite = built_page_suite();

  const open_changing = (text_at) => open_changing_result(suite, "t-changing", text_at);

  // Waits until the chapter list counts at least `count` chapters (the report's and one for each read
  // added): the reading of a text read that often is drawn.
  const chapters_drawn = (page, count) =>
    page.waitForFunction(
      (least) =>
        Number(/^章节导航 (\d+) 节$/.exec(document.querySelector(".cv-contents > summary")?.textContent)?.[1]) >= least,
      count + 1,
    );

  // The distance from the scroller's top of what `find` finds, in every frame until `until` resolves.
  async function tops_until(page, find, until) {
    await page.evaluate((source) => {
      const finder = new Function(`return (${source})`)();
      const tops = [];
      window.__tops = tops;
      const look = () => {
        const element = finder();
        tops.push(element ? element.getBoundingClientRect().top : null);
        if (window.__tops === tops) requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }, find.toString());
    await until();
    return page.evaluate(() => {
      const taken = window.__tops;
      window.__tops = null;
      return taken;
    });
  }

  const grows_after = (reads) =>
    [PARAGRAPHS, ...Array.from({ length: reads }, (_, read) => addition(read + 1))].join("\n\n");
  const grows_above = (reads) =>
    [...Array.from({ length: reads }, (_, read) => addition(reads - read)), PARAGRAPHS].join("\n\n");
  // Where the screen's top is: on the paragraph, or in the space between it and the one before.
  const ON_IT = "";
  const BEFORE_IT = ", the screen's top in the space before it";
  const GROWTH = [
    ["after it", grows_after, ON_IT],
    ["above it", grows_above, ON_IT],
    ["above it", grows_above, BEFORE_IT],
  ];
  for (const [where, text_at, line] of GROWTH) {
    it(`keeps the paragraph the member reads in place while the text grows ${where}${line}`, async () => {
      const { page, reads, stop } = await open_changing(text_at);
      try {
        await chapters_drawn(page, reads());
        // The member reads at 45 % of the text: the paragraph at the scroller's top.
        await page.evaluate(() => {
          const scroller = document.querySelector(".main-shell");
          scroller.scrollTop = scroller.scrollHeight * 0.45;
        });
        // Once drawn there: the first paragraph in the scroller's view.
        const seen = await page.waitForFunction(() => {
          const top = document.querySelector(".main-shell").getBoundingClientRect().top;
          const first = [...document.querySelectorAll(".cv-result-body p:not(.cv-unit-seam)")].find(
            (element) => element.getBoundingClientRect().bottom > top,
          );
          return first?.textContent;
        });
        const find = `() => [...document.querySelectorAll(".cv-result-body p")].find((element) => element.textContent === ${JSON.stringify(await seen.jsonValue())})`;
        if (line === BEFORE_IT) {
          await page.evaluate((source) => {
            const paragraph = new Function(`return (${source})`)()();
            // The first block of a unit: the space is between the unit's top and the paragraph.
            const before = paragraph.previousElementSibling;
            const gap_top = before
              ? before.getBoundingClientRect().bottom
              : paragraph.parentElement.getBoundingClientRect().top;
            const middle = (gap_top + paragraph.getBoundingClientRect().top) / 2;
            const scroller = document.querySelector(".main-shell");
            scroller.scrollBy(0, middle - scroller.getBoundingClientRect().top);
          }, find);
        }
        const from = reads();
        const tops = await tops_until(page, find, () => chapters_drawn(page, from + 3));
        const moved = tops.filter((top) => top === null || Math.abs(top - tops[0]) > 1);
        assert.notEqual(tops[0], null, "the paragraph is drawn");
        assert.deepEqual(moved, [], `the paragraph stays at ${tops[0]} px through ${tops.length} frames`);
      } finally {
        stop();
      }
    });
  }

  it("keeps the section chooser under the pointer while the text above it grows", async () => {
    const text_at = grows_after;
    const { page, reads, stop } = await open_changing(text_at);
    try {
      await chapters_drawn(page, reads());
      const summary = page.getByText("分段复制", { exact: true });
      await summary.waitFor();
      await pointer_onto(page, summary);
      const from = reads();
      const tops = await tops_until(
        page,
        () => document.querySelector(".result-sections > summary"),
        () => chapters_drawn(page, from + 3),
      );
      // Within the rounding of a change to the device's pixels.
      assert.deepEqual(
        tops.filter((top) => Math.abs(top - tops[0]) > 1),
        [],
        `the chooser stays at ${tops[0]} px through ${tops.length} frames`,
      );
      await click_at_rest(page, summary);
      await page.getByRole("button", { name: /^要复制的段落 / }).waitFor();
    } finally {
      stop();
    }
  });

  it("shows the third of six chapters of a long text in the section preview from its start", async () => {
    const line = (number) => `第 ${number} 行：门店客流与复购需要持续跟进，重点核对价格与库存，每周复盘一次。`;
    const chapter = (number) =>
      [`# 第 ${number} 章`, ...Array.from({ length: 12_000 }, (_, at) => line(number * 100_000 + at))].join("\n\n");
    const text = Array.from({ length: 6 }, (_, at) => chapter(at + 1)).join("\n\n");
    assert.ok(text.length > 3_000_000, `the text is ${text.length} characters`);
    const { page, stop } = await open_changing(() => text);
    try {
      const summary = page.getByText("分段复制", { exact: true });
      await click_at_rest(page, summary);
      const preview = page.locator(".result-section-preview");
      await preview.getByText(line(100_000)).waitFor();
      // The first chapter's preview read to its end.
      await preview.evaluate((box) => (box.scrollTop = box.scrollHeight));
      await preview.getByText(line(100_000 + 11_999)).waitFor();
      const trigger = page.getByRole("button", { name: /^要复制的段落 / });
      await trigger.press("ArrowDown");
      await page.waitForFunction(() => document.activeElement?.dataset.entry === "0");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      await page.getByRole("button", { name: /^要复制的段落 3\. 第 3 章/ }).waitFor();
      // Once a line of the third chapter is drawn there.
      await page.waitForFunction(() =>
        /第 3\d{5} 行/.test(document.querySelector(".result-section-preview")?.textContent ?? ""),
      );
      assert.match(await preview.textContent(), /^# 第 3 章\n\n第 300000 行/);
    } finally {
      stop();
    }
  });
});
