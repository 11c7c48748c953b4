// A member reads, in the real application, a long result at its middle and changes the window's width:
// across the narrow layout's width and back (the frame changes layout, side bar to top bar, and WebKit
// builds the scrolling main area anew, its position lost), a little, or step by step between 700 and
// 1,200 px. The reader keeps their place: the first block in view is the same within a few blocks
// after each change, a 40 KB result and a 4 MiB one alike.

import assert from "node:assert/strict";
import { test } from "node:test";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForElement, waitForHeading } from "./support/page.js";
import { walkRoad } from "./support/road.js";

// Window widths on each side of the narrow layout (at 760 px and below).
const WIDE = 1180;
const NARROW = 759;
const HEIGHT = 800;
// How far, in blocks, the first block in view may come from where it was.
const NEAR = 3;

const TITLE = "经营要点汇总";
const CHAPTER = /^第 (\d+) 章$/;
const PARAGRAPH = /^第 (\d+) 章第 (\d+) 段/;

// A result of `chapters` chapters, each a heading and `paragraphs` paragraphs, every block's text its
// own, so that the block in view tells where in the text it is.
function longResult(id, chapters, paragraphs) {
  const chapter = (number) =>
    [
      `## 第 ${number} 章`,
      ...Array.from(
        { length: paragraphs },
        (_, at) => `第 ${number} 章第 ${at + 1} 段：门店客流与复购需要持续跟进，**重点**核对价格与库存。`,
      ),
    ].join("\n\n");
  return scriptTask({
    id,
    input: { topic: "经营" },
    result: [`# ${TITLE}`, ...Array.from({ length: chapters }, (_, at) => chapter(at + 1))].join("\n\n"),
  });
}

// Waits until the frames that follow a change are over and the text's units near the view are drawn.
async function settled(app) {
  await app.executeAsync((done) => {
    let frames = 6;
    const next = () => (frames-- > 0 ? requestAnimationFrame(() => setTimeout(next, 0)) : done());
    next();
  });
  await waitForElement(app, ".cv-result-body .markdown:not([aria-busy])");
}

// The first block of the text in view under whatever the frame puts over the main area's top: its
// place in the text, counted in blocks (each chapter a heading and `paragraphs` paragraphs).
async function blockInView(app, paragraphs) {
  const text = await app.execute(() => {
    const scroller = document.querySelector(".main-shell");
    const line = scroller.getBoundingClientRect().top + parseFloat(getComputedStyle(scroller).paddingTop);
    const blocks = document.querySelectorAll(".cv-result-body .markdown :is(h2, p)");
    return [...blocks].find((block) => block.getBoundingClientRect().bottom > line)?.textContent ?? "";
  });
  const heading = CHAPTER.exec(text);
  if (heading) return (Number(heading[1]) - 1) * (paragraphs + 1);
  const paragraph = PARAGRAPH.exec(text);
  assert.ok(paragraph, `a block of the text is in view (found ${JSON.stringify(text.slice(0, 40))})`);
  return (Number(paragraph[1]) - 1) * (paragraphs + 1) + Number(paragraph[2]);
}

// Sets the window `width` px wide, and waits until the page is.
async function resize(app, width) {
  await app.call(app.driver.manage().window().setRect({ width, height: HEIGHT }), `resizing to ${width} px`);
  await app.executeAsync((width, done) => {
    const wide = () => (window.innerWidth === width ? done() : window.addEventListener("resize", wide, { once: true }));
    wide();
  }, width);
}

// About 40 KB: 350 chapters of one paragraph; about 4 MiB: 400 chapters of 103 paragraphs.
const SMALL = longResult("0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e61", 350, 1);
const LARGE = longResult("0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e62", 400, 103);

// Each walk: the result, its paragraphs a chapter, the width it is read at, then the widths it is
// put to one after the other. Every width changes the height of every line, drawn or estimated.
const WALKS = [
  [
    "a 40 KB result read at its middle keeps the place across the narrow layout, either way",
    SMALL,
    1,
    WIDE,
    [NARROW, WIDE],
  ],
  [
    "a 4 MiB result read at its middle keeps the place across the narrow layout, either way",
    LARGE,
    103,
    WIDE,
    [NARROW, WIDE],
  ],
  ["a 4 MiB result just opened keeps the place as the window narrows from 900 to 850 px", LARGE, 103, 900, [850]],
  [
    "a 4 MiB result keeps the place as the window narrows from 900 to 700 px in 10 px steps",
    LARGE,
    103,
    900,
    Array.from({ length: 20 }, (_, step) => 890 - 10 * step),
  ],
  [
    "a 4 MiB result keeps the place as the window widens from 700 to 1,200 px in 50 px steps",
    LARGE,
    103,
    700,
    Array.from({ length: 10 }, (_, step) => 750 + 50 * step),
  ],
];

for (const [name, task, paragraphs, from, widths] of WALKS) {
  test(name, async () => {
    await walkRoad(
      async ({ app }) => {
        await resize(app, from);
        await openRoute(app, `/results/${task.id}`);
        await waitForHeading(app, TITLE);
        await settled(app);
        await app.execute(() => {
          const scroller = document.querySelector(".main-shell");
          scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
        });
        await settled(app);
        let before = await blockInView(app, paragraphs);
        // The middle of the text, not its start.
        assert.ok(before > 100, `read at block ${before}`);
        for (const width of widths) {
          await resize(app, width);
          await settled(app);
          const after = await blockInView(app, paragraphs);
          assert.ok(Math.abs(after - before) <= NEAR, `at ${width} px: block ${before} before, ${after} after`);
          before = after;
        }
      },
      { prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [task]) },
    );
  });
}
