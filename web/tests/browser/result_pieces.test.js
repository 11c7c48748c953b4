// A long result in the built page in Chromium against the fake service: only its units near the
// screen are drawn, the others' room held, what the reader sees stays in place while units above it
// are drawn and as the window is resized, the text keeps the spacing it has when drawn as one block,
// and is the same document read whole or a piece at a time, a long table one grid of columns, a
// chapter far down the text is reached from the chapter list, and the chapter list and the section
// chooser draw only their entries near their view. A footnote's heading is neither seen nor listed.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { signed_in_with_results } from "./result_member.js";
import { built_page_suite, go } from "./support.js";

// Blocks whose seams meet every pairing of margins: headings, paragraphs, lists, tables, quotes.
const BLOCKS = [
  "门店客流与复购需要持续跟进，**重点**核对价格与库存，每周复盘一次，记录顾客反馈并调整陈列。",
  "- 早市：补货并检查花材新鲜度\n- 午间：整理订单，确认配送时间",
  "| 项目 | 数量 |\n| --- | --- |\n| 玫瑰 | 120 |",
  "1. 先看花茎是否挺直\n2. 再看花瓣有无损伤",
  "> 每周一次，把损耗记在同一张表里。",
  "### 小结",
];
// And code.
const BLOCKS_AND_CODE = [...BLOCKS, "```\n进货 120\n损耗 6\n```"];

// A table of `rows` rows whose cells grow longer down the table, between a heading and a paragraph.
function long_table(rows) {
  const row = (at) => `| ${at} | 第${at}行 | ${"说明".repeat(1 + Math.floor(at / 200))} | ${at * 3} |`;
  const table = [
    "| 编号 | 名称 | 说明 | 数量 |",
    "| --- | --- | --- | ---: |",
    ...Array.from({ length: rows }, (_, at) => row(at)),
  ];
  return ["# 进货明细", table.join("\n"), "以上为全部记录。"].join("\n\n");
}

// The two ways the page reads a text: whole, or a piece at a time (as it reads a text over its
// whole-reading limit, or one whose whole reading missed its deadline), in pieces of at least
// `least` characters.
const READ_WHOLE = Object.freeze({ what: "read whole" });
const READ_IN_PIECES = Object.freeze({ what: "read a piece at a time", least: 600 });

function long_text(chapters, blocks = BLOCKS) {
  const parts = [];
  for (let number = 1; number <= chapters; number += 1) {
    parts.push(`## 第 ${number} 章 经营要点`);
    for (let block = 0; block < 1 + (number % 5); block += 1) parts.push(blocks[(number + block) % blocks.length]);
  }
  return parts.join("\n\n");
}

describe("a long result against the fake service", () => {
  const suite = built_page_suite();

  async function open_result(text, reading = READ_WHOLE) {
    const page = await signed_in_with_results(suite, [{ id: "t-long", result: text }]);
    // The reader is asked to open the text in pieces where the page would have it read whole.
    if (reading.least) {
      await page.evaluate((least) => {
        const post = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function (request, ...rest) {
          const whole = request?.kind === "open" && request.whole;
          return post.call(this, whole ? { ...request, whole: false, least } : request, ...rest);
        };
      }, reading.least);
    }
    await go(page, "/results/t-long");
    return page;
  }

  // Requests to the reader wait on the page until released, so a test sees the text while it is read.
  async function hold_reader(page) {
    await page.evaluate(() => {
      const post = Worker.prototype.postMessage;
      const held = [];
      Worker.prototype.postMessage = function (...message) {
        held.push([this, message]);
      };
      window.__release_reader = () => {
        Worker.prototype.postMessage = post;
        for (const [worker, message] of held) post.apply(worker, message);
      };
    });
  }

  const open_long_result = (chapters) => open_result(long_text(chapters));

  // Closes the page opened, which ran without script errors, so the test may open another.
  async function close_page() {
    assert.deepEqual(suite.opened.errors, [], "the page ran without script errors");
    await suite.opened.context.close();
  }

  // The chapter list opened and scrolled to its end, where the last chapters' buttons are drawn.
  async function chapter_button(page, label) {
    await page.locator(".cv-contents > summary").click();
    await page.locator(".cv-contents nav").evaluate((list) => (list.scrollTop = list.scrollHeight));
    return page.locator(".cv-contents button").filter({ hasText: label });
  }

  // What the reader sees at the top of the scroller: its first block drawn there and that block's
  // distance from the scroller's top.
  const first_seen = () => {
    const top = document.querySelector(".main-shell").getBoundingClientRect().top;
    const blocks = document.querySelectorAll(".cv-result-body .cv-result-unit > :not(.cv-unit-seam)");
    for (const block of blocks) {
      const box = block.getBoundingClientRect();
      if (box.bottom > top) return { text: block.textContent, at: box.top - top };
    }
    return null;
  };

  // Frames the page has painted: a scroll has been looked at once they are over.
  const frames = (page, count) =>
    page.evaluate(
      (left) =>
        new Promise((resolve) => {
          const next = () => (left-- > 0 ? requestAnimationFrame(() => setTimeout(next, 0)) : resolve());
          next();
        }),
      count,
    );

  // Waits until the body has drawn what is near the screen and nothing more is left to draw.
  async function settled(page) {
    await frames(page, 6);
    await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
  }

  // The long result opened, its chapters read (the chapter list above the text shown).
  async function read_long_result(chapters, reading = READ_WHOLE) {
    const page = await open_result(long_text(chapters), reading);
    await page.locator(".cv-contents > summary").waitFor();
    await settled(page);
    return page;
  }

  // Where an element comes to rest: a jump to it may scroll smoothly.
  const resting_top = (locator) =>
    locator.evaluate(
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

  async function drawn_figures(page) {
    return page.evaluate(() => ({
      elements: document.querySelectorAll(".cv-result-body *").length,
      headings: document.querySelectorAll(".cv-result-body h2").length,
      units: document.querySelectorAll(".cv-result-body .cv-result-unit:not(.cv-result-unit-held)").length,
      held: document.querySelectorAll(".cv-result-body .cv-result-unit-held").length,
    }));
  }

  // Texts that take the reader seconds: a long one, read through after its first screen is drawn
  // (its first paragraph, which uses a definition at its end in a quote, where the quick outline of
  // the text does not look, is drawn again with the reference made once the reader has been through
  // the whole text), and one that is hard to read for its size,
  // whose body is busy until it is read. `through` is what is drawn once the reader is through: an
  // element, with its text where given.
  const READINGS = [
    {
      what: "a text of two million characters",
      text: () => "见[说明][一]。\n\n" + long_text(20_000) + "\n\n> [一]: https://example.com/1",
      reading: (page) => page.getByRole("heading", { name: "第 1 章 经营要点" }),
      through: { selector: ".cv-result-body p", text: "见说明。" },
    },
    {
      what: "a text of many references to nothing",
      text: () => Array.from({ length: 12 }, () => "[a]".repeat(3_000)).join("\n"),
      reading: (page) => page.locator(".cv-result-body .markdown[aria-busy]"),
      // Read in a moment: held until the timer and the click are answered, or they would race it.
      held: true,
      through: { selector: ".cv-result-body .markdown:not([aria-busy])" },
    },
  ];
  for (const { what, text, reading, through, held = false } of READINGS) {
    it(`answers a timer and a click while ${what} is being read`, async () => {
      const page = await signed_in_with_results(suite, [{ id: "t-long", result: text() }]);
      if (held) await hold_reader(page);
      await go(page, "/results/t-long");
      await reading(page).waitFor({ state: "attached" });
      // The page's own thread is free meanwhile: in the first turn it is given, a timer runs and a
      // click opens the more actions, the reader still on the text.
      const answered = await page.evaluate(
        ({ selector, text }) =>
          new Promise((resolve) =>
            setTimeout(() => {
              const drawn = [...document.querySelectorAll(selector)];
              const more = [...document.querySelectorAll("summary")].find((summary) =>
                summary.textContent.includes("更多操作"),
              );
              more.click();
              resolve({
                through: drawn.some((element) => text === undefined || element.textContent === text),
                open: more.parentElement.open,
              });
            }, 0),
          ),
        through,
      );
      assert.deepEqual(answered, { through: false, open: true });
      if (held) await page.evaluate(() => window.__release_reader());
      await page.locator("details[open] > summary", { hasText: "更多操作" }).waitFor();
      await page.waitForFunction(
        ({ selector, text }) =>
          [...document.querySelectorAll(selector)].some(
            (element) => text === undefined || element.textContent === text,
          ),
        through,
      );
    });
  }

  it("keeps only the units near the screen drawn, at the top, after a chapter jump and at the end", async () => {
    const page = await read_long_result(2000);
    // Drawn whole, the text has 2,000 chapters, over 100 units and over 10,000 elements.
    const at_top = await drawn_figures(page);
    assert.ok(at_top.units > 0 && at_top.units < 30, `units drawn at the top: ${at_top.units}`);
    assert.ok(at_top.held > 0, "the room of the units not drawn is held");
    assert.ok(at_top.headings > 0 && at_top.headings < 150, `headings drawn at the top: ${at_top.headings}`);
    assert.ok(at_top.elements < 1_500, `elements at the top: ${at_top.elements}`);

    await (await chapter_button(page, "第 2000 章")).click();
    const top = await resting_top(page.getByRole("heading", { name: "第 2000 章 经营要点" }));
    assert.ok(top >= 0 && top < 800, `the last chapter is on screen (${top} px)`);
    await settled(page);
    const at_jump = await drawn_figures(page);
    assert.ok(at_jump.elements < 1_500, `elements after the jump: ${at_jump.elements}`);

    // Back to the top, then through the whole text to its end a screen at a time.
    await page.evaluate(() => (document.querySelector(".main-shell").scrollTop = 0));
    await settled(page);
    let most = 0;
    for (let step = 0; step < 2_000; step += 1) {
      const at_end = await page.evaluate(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollBy(0, scroller.clientHeight);
        return scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
      });
      await frames(page, 2);
      most = Math.max(most, (await drawn_figures(page)).elements);
      if (at_end) break;
    }
    await settled(page);
    await page.getByRole("heading", { name: "第 2000 章 经营要点" }).waitFor();
    const at_end = await drawn_figures(page);
    assert.ok(at_end.elements < 1_500, `elements at the end: ${at_end.elements}`);
    assert.ok(most < 3_000, `elements while scrolling: ${most}`);
  });

  for (const reading of [READ_WHOLE, READ_IN_PIECES]) {
    it(`holds the first line the reader sees while the units above it are drawn, ${reading.what}`, async () => {
      // Near the end the items above, as they come out shorter than estimated, leave the screen past
      // the new end for a moment.
      const page = await read_long_result(2000, reading);
      // At the end at once: the units above were never drawn, their heights only estimated.
      await page.evaluate(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = scroller.scrollHeight;
      });
      await settled(page);
      const moves = [];
      for (let step = 0; step < 12; step += 1) {
        await page.evaluate(() => document.querySelector(".main-shell").scrollBy(0, -700));
        await frames(page, 1);
        const seen = await page.evaluate(first_seen);
        await settled(page);
        const later = await page.evaluate(
          (text) =>
            Array.from(document.querySelectorAll(".cv-result-body .cv-result-unit > :not(.cv-unit-seam)"))
              .filter((block) => block.textContent === text)
              .map(
                (block) =>
                  block.getBoundingClientRect().top - document.querySelector(".main-shell").getBoundingClientRect().top,
              ),
          seen.text,
        );
        moves.push(Math.min(...later.map((at) => Math.abs(at - seen.at))));
      }
      assert.ok(
        moves.every((move) => move <= 1),
        `the first line seen moved by ${moves.map(Math.round).join(", ")} px`,
      );
      // Units above the screen were drawn and measured on the way, and the room of those beyond is held.
      const held = await page.evaluate(() => document.querySelectorAll(".cv-result-unit-held").length);
      assert.ok(held > 0);
    });
  }

  it("keeps the first line the reader sees where it was as the window is narrowed and widened again", async () => {
    const page = await read_long_result(2000);
    await page.evaluate(() => {
      const scroller = document.querySelector(".main-shell");
      scroller.scrollTop = scroller.scrollHeight * 0.45;
    });
    await settled(page);
    const seen = await page.evaluate(first_seen);
    const moves = [];
    for (const width of [700, 1180]) {
      await page.setViewportSize({ width, height: 800 });
      await settled(page);
      const now = await page.evaluate(first_seen);
      moves.push(now.text === seen.text ? Math.abs(now.at - seen.at) : Infinity);
    }
    assert.ok(
      moves.every((move) => move <= 1),
      `the first line seen moved by ${moves.map(Math.round).join(", ")} px`,
    );
  });

  // The drawn text's blocks, each long block's runs taken as one: its tag, its text, its height and the
  // gap above it. The unseen copy of the block before a unit, which makes the gap at its seam, is none.
  const drawn_document = () => {
    const body = document.querySelector(".cv-result-body .markdown");
    const parts = body.classList.contains("cv-result-units")
      ? body.querySelectorAll(":scope > .cv-result-unit > :not(.cv-unit-seam)")
      : body.children;
    const blocks = [];
    for (const part of parts) {
      const { top, bottom } = part.getBoundingClientRect();
      const text = part.textContent.replace(/\s+/g, "");
      const last = blocks.at(-1);
      if (last && part.hasAttribute("data-continues")) Object.assign(last, { bottom, text: last.text + text });
      else blocks.push({ tag: part.tagName, text, top, bottom });
    }
    return blocks.map(({ tag, text, top, bottom }, at) => ({
      tag,
      text,
      height: bottom - top,
      gap: at > 0 ? top - blocks[at - 1].bottom : 0,
    }));
  };

  // Lengths laid out apart may differ by the rounding of a fraction of a pixel.
  const same_length = (one, other) => Math.abs(one - other) <= 1;

  for (const reading of [READ_WHOLE, READ_IN_PIECES]) {
    it(`draws its units with the spacing of the text drawn in one box, ${reading.what}`, async () => {
      // Short enough to be drawn whole, long enough for many units.
      const page = await open_result(long_text(250, BLOCKS_AND_CODE), reading);
      await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
      assert.equal(await page.locator(".cv-result-unit-held").count(), 0);

      // The gaps between neighbouring blocks, with every unit laid out as it is on screen, against
      // the same blocks in one box, where their margins collapse: at every seam of two units, the
      // gap is the one the two blocks have in one box, whatever they are.
      const seams = await page.evaluate(() => {
        const body = document.querySelector(".cv-result-body .markdown");
        const gaps = (blocks) =>
          blocks
            .slice(1)
            .map((block, at) => block.getBoundingClientRect().top - blocks[at].getBoundingClientRect().bottom);
        const units = [...body.querySelectorAll(".cv-result-unit")];
        const blocks = units.flatMap((unit) => [...unit.querySelectorAll(":scope > :not(.cv-unit-seam)")]);
        const one_box = body.cloneNode(false);
        one_box.append(...blocks.map((block) => block.cloneNode(true)));
        body.after(one_box);
        const whole = gaps([...one_box.children]);
        one_box.remove();
        return gaps(blocks).map((gap, at) => ({
          seam: blocks[at].parentElement !== blocks[at + 1].parentElement,
          // A long block drawn in runs: the next run goes on with it.
          continues: blocks[at + 1].hasAttribute("data-continues"),
          pair: `${blocks[at].tagName} > ${blocks[at + 1].tagName}`,
          gap,
          whole: whole[at],
        }));
      });
      const at_seams = seams.filter((entry) => entry.seam && !entry.continues);
      assert.ok(at_seams.length > 10, `seams between blocks: ${at_seams.length}`);
      // Lists and tables among the blocks that end a unit, followed by other blocks.
      const after_lists = at_seams.filter((entry) => /^(UL|OL|TABLE) > /.test(entry.pair));
      assert.ok(after_lists.length >= 2, JSON.stringify(after_lists));
      assert.deepEqual(
        seams.filter((entry) => !entry.continues && !same_length(entry.gap, entry.whole)),
        [],
      );
      // A list's runs meet as its items do, without the gap between two lists.
      assert.deepEqual(
        seams.filter((entry) => entry.continues && entry.gap > entry.whole),
        [],
      );
    });
  }

  it("draws a text read a piece at a time as the same document as the text read whole", async () => {
    const text = long_text(250, BLOCKS_AND_CODE);
    const whole_page = await open_result(text, READ_WHOLE);
    await whole_page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
    const whole = await whole_page.evaluate(drawn_document);
    await close_page();

    const pieces_page = await open_result(text, READ_IN_PIECES);
    await pieces_page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
    const in_pieces = await pieces_page.evaluate(drawn_document);

    assert.ok(whole.length > 500, `blocks drawn: ${whole.length}`);
    assert.deepEqual(
      in_pieces.map(({ tag, text }) => `${tag} ${text}`),
      whole.map(({ tag, text }) => `${tag} ${text}`),
    );
    const unlike = in_pieces
      .map((block, at) => ({ at, block, whole: whole[at] }))
      .filter(({ block, whole }) => !same_length(block.gap, whole.gap) || !same_length(block.height, whole.height));
    assert.deepEqual(unlike, []);
  });

  // The left edge of every column of each run of the table drawn, from the run's first row.
  const column_edges = () =>
    [...document.querySelectorAll(".cv-result-body table:not(.cv-unit-seam)")].map((run) => ({
      head: run.querySelector("thead") !== null,
      edges: [...run.querySelector("tr").children].map((cell) => cell.getBoundingClientRect().left),
    }));

  // Scrolls the result to `share` of its length, and waits until the table there is drawn.
  async function table_seen_at(page, share) {
    await page.evaluate((to) => {
      const scroller = document.querySelector(".main-shell");
      scroller.scrollTop = to * (scroller.scrollHeight - scroller.clientHeight);
    }, share);
    await page.waitForFunction(() => {
      const seen = document.querySelector(".main-shell").getBoundingClientRect();
      const body = document.querySelector(".cv-result-body .markdown");
      const in_view = (run) => {
        const box = run.getBoundingClientRect();
        return box.bottom > seen.top && box.top < seen.bottom;
      };
      return !body.hasAttribute("aria-busy") && [...body.querySelectorAll("table:not(.cv-unit-seam)")].some(in_view);
    });
    return page.evaluate(column_edges);
  }

  it("draws a long table in runs as one grid, read whole or a piece at a time", async () => {
    const text = long_table(3_000);
    const heads = [];
    for (const reading of [READ_WHOLE, { ...READ_IN_PIECES, least: 2_000 }]) {
      const page = await open_result(text, reading);
      await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
      const top = await page.evaluate(column_edges);
      const head = top.find((run) => run.head);
      assert.ok(head, `${reading.what}: the head is drawn`);
      heads.push(head.edges);
      // The runs at the top, drawn before the rest of the text was read, and those down it.
      const runs = [...top];
      for (const share of [0.25, 0.5, 0.75]) runs.push(...(await table_seen_at(page, share)));
      await page.evaluate(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = scroller.scrollHeight;
      });
      await page.locator(".cv-result-body td", { hasText: /^2999$/ }).waitFor();
      runs.push(...(await page.evaluate(column_edges)));
      const off_grid = runs.filter((run) => !run.edges.every((edge, at) => same_length(edge, head.edges[at])));
      assert.deepEqual(off_grid, [], `${reading.what}: every run's columns are the head's`);
      assert.ok(runs.length > 6, `${reading.what}: runs looked at: ${runs.length}`);
      await close_page();
    }
    assert.deepEqual(heads[1], heads[0], "the same columns whichever way the text was read");
  });

  // The browser tells of a scroll at the next frame: a window's size changed in between (the reader's
  // place held at once) must not take the reader back to where they were.
  it("shows the end of a long text scrolled to by the page itself, the window resized before the scroll is told of", async () => {
    const page = await read_long_result(2000);
    await page.evaluate(() => {
      const scroller = document.querySelector(".main-shell");
      scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
    });
    await settled(page);
    await page.evaluate(() => {
      const scroller = document.querySelector(".main-shell");
      scroller.scrollTop = scroller.scrollHeight;
      window.dispatchEvent(new Event("resize"));
    });
    await page.getByRole("heading", { name: "第 2000 章 经营要点" }).waitFor();
  });

  it("brings a chapter far down the text to the top of the window from the chapter list", async () => {
    const page = await open_long_result(2000);
    // The chapter list comes once the text is opened, however busy the machine: its drawing is waited
    // for, not a time.
    await page.locator(".cv-contents > summary", { hasText: /^章节导航 \d+ 节$/ }).waitFor();
    await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
    await (await chapter_button(page, "第 1990 章")).click();
    const top = await resting_top(page.getByRole("heading", { name: "第 1990 章 经营要点" }));
    assert.ok(top >= 0 && top < 120, `the chapter's heading is at the top of the window (${top} px)`);
  });

  it("draws only the entries near the view of the chapter list and the section chooser; the last section is chosen and copied by keyboard", async () => {
    const text = long_text(2000);
    const page = await read_long_result(2000);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    const entries = (list) => page.locator(`${list} button`).count();

    await page.locator(".cv-contents > summary").click();
    await page.locator(".cv-contents nav button").first().waitFor();
    const chapters = await entries(".cv-contents nav");
    assert.ok(chapters > 0 && chapters <= 60, `chapter buttons drawn: ${chapters}`);

    await page.getByText("分段复制").click();
    const trigger = page.getByRole("button", { name: /^要复制的段落 / });
    await trigger.click();
    await page.locator(".choice-options button").first().waitFor();
    const sections = await entries(".choice-options");
    assert.ok(sections > 0 && sections <= 40, `sections drawn: ${sections}`);

    const focused = () => page.evaluate(() => document.activeElement.textContent);
    await trigger.press("ArrowDown");
    await page.waitForFunction(() => document.activeElement.dataset.entry === "0");
    await page.keyboard.press("End");
    assert.match(await focused(), /^\d+\. 第 2000 章 经营要点$/);
    assert.ok((await entries(".choice-options")) <= 40);
    await page.keyboard.press("Enter");
    assert.match(await trigger.innerText(), /第 2000 章 经营要点/);
    await page.getByRole("button", { name: "复制这一段" }).click();
    assert.equal(
      await page.evaluate(() => navigator.clipboard.readText()),
      text.slice(text.lastIndexOf("## 第 2000 章")),
    );
  });

  it("keeps a footnote's heading out of sight and out of the chapter list", async () => {
    const page = await open_result("## 甲[^1]\n\n正文\n\n## 乙\n\n乙的正文\n\n[^1]: 注释");
    const heading = page.locator(".cv-result-body .footnotes h2");
    await heading.waitFor({ state: "attached" });
    const box = await heading.boundingBox();
    assert.ok(box === null || (box.width <= 1 && box.height <= 1), `the heading takes ${JSON.stringify(box)}`);
    // Still read out.
    assert.equal(await page.getByRole("heading", { name: "脚注" }).count(), 1);
    assert.equal(await page.locator(".cv-contents > summary").innerText(), "章节导航 2 节");
  });
});
