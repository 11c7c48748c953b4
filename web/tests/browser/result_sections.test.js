// A result of fourteen thousand sections, about seven MiB, whose text changes at every read, in the
// built page in Chromium against the fake service: while it is read again and again, the section
// chooser, the chapter list and the text in view stay drawn, never empty between two drawings, and
// the chooser follows the latest text.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { click_at_rest, open_changing_result } from "./changing_result.js";
import { built_page_suite } from "./support.js";

const SECTIONS = 14_000;

// Every kind of block a result holds, once per section.
const section = (number) =>
  [
    `## 第 ${number} 节 经营要点`,
    `门店客流与复购需要持续跟进，**重点**核对价格与库存，\`每周\`复盘一次，详见[说明](https://example.com/${number})。记录顾客反馈并调整陈列，确认配送时间与花材的新鲜程度。`,
    "| 项目 | 数量 |\n| --- | --- |\n| 玫瑰 | 120 |\n| 百合 | 80 |",
    "1. 先看花茎是否挺直\n   - 挺直\n   - 无伤\n2. 再看花瓣有无损伤",
    "> 每周一次，把损耗记在同一张表里。",
    "```\n第一行 line one\n第二行 line two\n第三行 line three\n```",
    "---",
  ].join("\n\n");

const BASE = Array.from({ length: SECTIONS }, (_, index) => section(index + 1)).join("\n\n");
// What the text ends with at the read of number `read`.
const read_mark = (read) => `第 ${read} 次读取`;

describe("a result of many sections read again at every poll", () => {
  const suite = built_page_suite();

  // The result opened with its text changed at every read of it: its last line counts the reads.
  const open_changing = () =>
    open_changing_result(suite, "t-sections", (reads) => (reads === 0 ? BASE : `${BASE}\n\n${read_mark(reads)}`));

  // What is drawn in every frame until `until` resolves: the text in the scroller's view, the
  // chapter buttons, the section chooser's shown section and its preview.
  async function frames_until(page, until) {
    await page.evaluate(() => {
      const samples = [];
      window.__samples = samples;
      const look = () => {
        const scroller = document.querySelector(".main-shell");
        const box = scroller.getBoundingClientRect();
        const body = document.querySelector(".cv-result-body");
        // The text of the body's text nodes within the view, up to a line's worth.
        let seen = "";
        if (body) {
          const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node && seen.length < 80; node = walker.nextNode()) {
            const text = node.data.trim();
            const place = text === "" ? null : node.parentElement.getBoundingClientRect();
            if (place && place.bottom > box.top && place.top < box.bottom && place.height > 0) seen += text;
          }
        }
        samples.push({
          seen,
          chapters: document.querySelectorAll("details[open] > summary + nav button").length,
          chosen: document.querySelector(".result-sections button[aria-expanded]")?.textContent ?? "",
          preview: document.querySelector(".result-section-preview")?.textContent ?? "",
        });
        if (window.__samples === samples) requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await until();
    const samples = await page.evaluate(() => {
      const taken = window.__samples;
      window.__samples = null;
      return taken;
    });
    assert.ok(samples.length > 10, `frames looked at: ${samples.length}`);
    return samples;
  }

  // Waits until the element is in the window.
  const in_view = (locator) =>
    locator.evaluate(
      (element) =>
        new Promise((resolve) => {
          const look = () => {
            const top = element.getBoundingClientRect().top;
            if (element.isConnected && top >= 0 && top < innerHeight) resolve();
            else requestAnimationFrame(look);
          };
          look();
        }),
    );

  // The frames where `drawn` does not hold.
  const frames_without = (samples, drawn) => samples.flatMap((sample, frame) => (drawn(sample) ? [] : [frame]));

  it("keeps the section chooser and its preview drawn, and follows the latest text", async () => {
    assert.ok(Buffer.byteLength(BASE) > 7 * 2 ** 20, `the text is ${Buffer.byteLength(BASE)} bytes`);
    const { page, reads, stop } = await open_changing();
    try {
      // The chooser does not wait for the text to be drawn.
      const copy_sections = page.getByText("分段复制", { exact: true });
      await copy_sections.waitFor();
      // Opened, the chooser lists every section; the last one is chosen by keyboard.
      // Clicked where the pointer rests on it, as a member clicks while the text changes.
      await click_at_rest(page, copy_sections);
      const trigger = page.getByRole("button", { name: /^要复制的段落 / });
      await trigger.waitFor();
      await trigger.press("ArrowDown");
      await page.waitForFunction(() => document.activeElement?.dataset.entry === "0");
      await page.keyboard.press("End");
      assert.match(
        await page.evaluate(() => document.activeElement.textContent),
        new RegExp(`^${SECTIONS}\\. 第 ${SECTIONS} 节 经营要点`),
      );
      await page.keyboard.press("Enter");

      // The last section ends with the count of reads: its preview shows the latest text.
      const from = reads();
      const samples = await frames_until(page, () =>
        page.waitForFunction(
          (mark) => document.querySelector(".result-section-preview")?.textContent.includes(mark),
          read_mark(from + 3),
        ),
      );
      assert.deepEqual(
        frames_without(
          samples,
          ({ chosen, preview }) => chosen.includes(`第 ${SECTIONS} 节`) && preview.startsWith(`## 第 ${SECTIONS} 节`),
        ),
        [],
        "the chosen section and its preview are drawn in every frame",
      );
    } finally {
      stop();
    }
  });

  it("keeps the chapter list and the text in view drawn while the text changes", async () => {
    const { page, reads, stop } = await open_changing();
    try {
      const chapters = page.locator("summary", { hasText: /^章节导航 \d+ 节$/ });
      await chapters.waitFor();
      // The chapter list opened, and a chapter in the middle of the text brought into view.
      await chapters.click();
      const nav = page.locator("details[open] > summary + nav");
      await nav.evaluate((list) => (list.scrollTop = list.scrollHeight / 2));
      // Drawn once the list has followed its scrolling: chapters far from its beginning.
      const chapter = nav.getByRole("button", { name: /第 [1-9]\d{2,} 节/ }).first();
      const label = (await chapter.locator("span").last().innerText()).trim();
      // The jump lands at once.
      await page.emulateMedia({ reducedMotion: "reduce" });
      await chapter.click();
      await in_view(page.getByRole("heading", { name: label }));

      const from = reads();
      const samples = await frames_until(page, async () => {
        await suite.received("GET", "/api/task", { count: from + 3, answered: true });
        await in_view(page.getByRole("heading", { name: label }));
      });
      assert.deepEqual(
        frames_without(samples, ({ chapters }) => chapters > 0),
        [],
        "the chapter list is drawn in every frame",
      );
      assert.deepEqual(
        frames_without(samples, ({ seen }) => seen !== ""),
        [],
        "the text in view is drawn in every frame",
      );
    } finally {
      stop();
    }
  });
});
