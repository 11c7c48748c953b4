// A member reads, in the real application, a long result drawn near the view only, clicks in its text
// and presses End and Home: WebKit moves the screen for these keys over some frames, and each press
// takes the member to the very end or the very top of the text, however the window draws and
// measures the text meanwhile.

import assert from "node:assert/strict";
import { test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForHeading, waitForXpath } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const TITLE = "经营要点汇总";
const CHAPTERS = 400;
const PARAGRAPHS = 103;
const paragraph = (chapter, at) => `第 ${chapter} 章第 ${at} 段：门店客流与复购需要持续跟进，**重点**核对价格与库存。`;

// About 4 MiB: 400 chapters, each a heading and 103 paragraphs.
const TASK = scriptTask({
  id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e71",
  input: { topic: "经营" },
  result: [
    `# ${TITLE}`,
    ...Array.from({ length: CHAPTERS }, (_, chapter) =>
      [
        `## 第 ${chapter + 1} 章`,
        ...Array.from({ length: PARAGRAPHS }, (_, at) => paragraph(chapter + 1, at + 1)),
      ].join("\n\n"),
    ),
  ].join("\n\n"),
});

// Each press begins where the one before ended, so that every one crosses the whole text.
const PRESSES = [
  ...Array.from({ length: 8 }, () => [
    ["End", Key.END, "end"],
    ["Home", Key.HOME, "top"],
  ]).flat(),
  ["Ctrl+End", Key.chord(Key.CONTROL, Key.END), "end"],
  ["Ctrl+Home", Key.chord(Key.CONTROL, Key.HOME), "top"],
];

// In the page: from the next key pressed, watches the result's scroller until the scroll it starts
// has ended (`scrollend`, where WebKit tells of one) and nothing on the scroller has moved for some
// frames (the window draws the text near the view at rest), or until the key has moved nothing for
// many frames; `window.__rest` gives where the scroller rests then.
function watchRest() {
  const STILL_FRAMES = 12;
  const scroller = document.querySelector(".main-shell");
  const told = "onscrollend" in scroller;
  window.__rest = new Promise((resolve) => {
    let ended = !told;
    let moved = false;
    let still = 0;
    let last = "";
    const look = () => {
      const now = `${scroller.scrollTop} ${scroller.scrollHeight}`;
      moved ||= last !== "" && now !== last;
      still = now === last ? still + 1 : 0;
      last = now;
      if ((moved && ended && still >= STILL_FRAMES) || (!moved && still >= 10 * STILL_FRAMES)) {
        resolve({ top: scroller.scrollTop, end: scroller.scrollHeight - scroller.clientHeight });
      } else requestAnimationFrame(look);
    };
    scroller.addEventListener("scrollend", () => (ended = true), { once: true });
    addEventListener("keydown", () => requestAnimationFrame(look), { once: true, capture: true });
  });
}

test("End and Home over a 4 MiB result reach the very end and the very top on every press", async (t) => {
  await walkRoad(
    async ({ app }) => {
      await openRoute(app, `/results/${TASK.id}`);
      await waitForHeading(app, TITLE);
      // The chapters listed, the title's and each chapter's: the text is read whole.
      await waitForXpath(app, `//*[contains(@class, "cv-contents")]/summary[.="章节导航 ${CHAPTERS + 1} 节"]`);
      // The keys go to the text once the member has clicked in it.
      const first = await app.call(
        app.driver.findElement(By.xpath(`//p[starts-with(normalize-space(.), "第 1 章第 2 段")]`)),
        "finding a paragraph",
      );
      await app.call(first.click(), "clicking in the text");
      const missed = [];
      const reached = Object.fromEntries(PRESSES.map(([name]) => [name, 0]));
      for (const [name, key, where] of PRESSES) {
        await app.execute(watchRest);
        await app.call(app.driver.actions().sendKeys(key).perform(), "pressing a key");
        const rest = await app.executeAsync((done) => window.__rest.then(done));
        const there = where === "top" ? rest.top <= 1 : rest.top >= rest.end - 1;
        if (!there) {
          missed.push(`${name}: at ${Math.round(rest.top)} of ${Math.round(rest.end)}`);
          continue;
        }
        reached[name] += 1;
        // The text's own end or start is drawn there, not a gap for it.
        if (where === "top") await waitForHeading(app, TITLE);
        else await waitForXpath(app, `//p[starts-with(normalize-space(.), "第 ${CHAPTERS} 章第 ${PARAGRAPHS} 段")]`);
      }
      t.diagnostic(`presses that reached the end or the top: ${JSON.stringify(reached)}`);
      assert.deepEqual(missed, []);
    },
    { prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [TASK]) },
  );
});
