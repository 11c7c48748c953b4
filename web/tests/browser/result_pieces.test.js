// A long result in the built page in Chromium against the fake service: its pieces off screen are
// neither laid out nor painted, the text keeps the spacing it has when drawn as one block, and a
// chapter far down the text is still reached from the chapter list.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { ACCEPTED_CONSENT, built_page_suite, go, script_task as task, SCRIPT_TOOL } from "./support.js";

// Blocks whose seams meet every pairing of margins: headings, paragraphs, lists, tables, quotes.
const BLOCKS = [
  "门店客流与复购需要持续跟进，**重点**核对价格与库存，每周复盘一次，记录顾客反馈并调整陈列。",
  "- 早市：补货并检查花材新鲜度\n- 午间：整理订单，确认配送时间",
  "| 项目 | 数量 |\n| --- | --- |\n| 玫瑰 | 120 |",
  "1. 先看花茎是否挺直\n2. 再看花瓣有无损伤",
  "> 每周一次，把损耗记在同一张表里。",
  "### 小结",
];

function long_text(chapters) {
  const parts = [];
  for (let number = 1; number <= chapters; number += 1) {
    parts.push(`## 第 ${number} 章 经营要点`);
    for (let block = 0; block < 1 + (number % 5); block += 1) parts.push(BLOCKS[(number + block) % BLOCKS.length]);
  }
  return parts.join("\n\n");
}

describe("a long result against the fake service", () => {
  const suite = built_page_suite();

  async function open_long_result(chapters) {
    const id = await suite.set_account({});
    await suite.set_account({
      consent: ACCEPTED_CONSENT,
      expires: Date.now() + 30 * 86_400_000,
      tasks: [task({ id: "t-long", result: long_text(chapters), profile_id: `profile-${id}` })],
      me: {
        modules: [SCRIPT_TOOL],
        profiles: [
          { id: `profile-${id}`, name: "老街花店", data: { industry: "花店", city: "成都", priceRange: "100元" } },
        ],
      },
    });
    const page = await suite.signed_in({ viewport: { width: 1180, height: 800 } });
    await go(page, "/results/t-long");
    return page;
  }

  it("skips the pieces off screen and draws them with the spacing of the text drawn whole", async () => {
    const page = await open_long_result(2000);
    // While the text is drawn, a piece far below the screen is neither laid out nor painted.
    await page.waitForFunction(
      () => {
        const body = document.querySelector(".cv-result-body .markdown");
        const pieces = body?.querySelectorAll(".cv-result-piece") ?? [];
        return (
          body?.getAttribute("aria-busy") === "true" &&
          pieces.length > 10 &&
          pieces[0].firstElementChild.checkVisibility({ contentVisibilityAuto: true }) &&
          !pieces[pieces.length - 1].firstElementChild.checkVisibility({ contentVisibilityAuto: true })
        );
      },
      null,
      { polling: "raf" },
    );
    // Drawn whole, nothing is skipped.
    await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor({ timeout: 120_000 });
    assert.equal(
      await page
        .locator(".cv-result-body .cv-result-piece")
        .last()
        .evaluate((piece) => piece.firstElementChild.checkVisibility({ contentVisibilityAuto: true })),
      true,
    );

    // The gaps between neighbouring blocks, with every piece laid out as it is on screen, against
    // the same blocks in one box, the way the text was drawn before it came in pieces. Where a piece
    // ends, the two blocks' margins cannot collapse: the gap is the next block's top margin or a
    // paragraph's bottom margin, close to the larger of the two, never both added.
    const seams = await page.evaluate(() => {
      const body = document.querySelector(".cv-result-body .markdown");
      const gaps = (blocks) =>
        blocks
          .slice(1)
          .map((block, at) => block.getBoundingClientRect().top - blocks[at].getBoundingClientRect().bottom);
      const pieces = [...body.querySelectorAll(".cv-result-piece")];
      // Laid out as while the text is drawn: with the same containment, shown.
      for (const piece of pieces) piece.style.contain = "layout style paint";
      const blocks = pieces.flatMap((piece) => [...piece.children]);
      const one_box = body.cloneNode(false);
      one_box.append(...blocks.map((block) => block.cloneNode(true)));
      body.after(one_box);
      const whole = gaps([...one_box.children]);
      return gaps(blocks).map((gap, at) => ({
        seam: blocks[at].parentElement !== blocks[at + 1].parentElement,
        pair: `${blocks[at].tagName} > ${blocks[at + 1].tagName}`,
        gap: Math.round(gap),
        whole: Math.round(whole[at]),
      }));
    });
    const inside = seams.filter((entry) => !entry.seam);
    assert.deepEqual(
      inside.filter((entry) => entry.gap !== entry.whole),
      [],
    );
    const at_seams = seams.filter((entry) => entry.seam);
    assert.ok(at_seams.length > 10);
    const paragraph_gap = 14;
    assert.deepEqual(
      at_seams.filter((entry) => entry.gap > Math.max(entry.whole, paragraph_gap) || entry.gap < entry.whole - 8),
      [],
    );
    assert.ok(at_seams.filter((entry) => entry.gap === entry.whole).length > at_seams.length / 2);
  });

  it("brings a chapter far down the text to the top of the window from the chapter list", async () => {
    const page = await open_long_result(2000);
    // The chapter list is read once the whole text is drawn.
    await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor({ timeout: 120_000 });
    await page.locator(".cv-contents > summary").click();
    await page.locator(".cv-contents button").filter({ hasText: "第 1990 章" }).click();
    const heading = page.getByRole("heading", { name: "第 1990 章 经营要点" });
    // The scroll may be smooth: wait until the heading stops moving.
    const top = await heading.evaluate(
      (element) =>
        new Promise((resolve) => {
          let last = NaN;
          let still = 0;
          const look = () => {
            const now = element.getBoundingClientRect().top;
            still = now === last ? still + 1 : 0;
            last = now;
            if (still === 10) resolve(now);
            else requestAnimationFrame(look);
          };
          look();
        }),
    );
    assert.ok(top >= 0 && top < 120, `the chapter's heading is at the top of the window (${top} px)`);
  });
});
