// A member reads, in the real application, a long result drawn near the view only, clicks in its text
// and presses End and Home: WebKit moves the screen for these keys over some frames, and each press
// takes the member to the very end or the very top of the text, however the window draws and
// measures the text meanwhile. And a long result that grows a chapter at every poll: each PageDown
// moves the text a screen and the caret stays in the text, through every poll.

import assert from "node:assert/strict";
import { test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { block_at_bottom, top_of, watch_rest } from "../../web/tests/browser/long_result.js";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForHeading, waitForXpath } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const TITLE = "经营要点汇总";
const CHAPTERS = 400;
const PARAGRAPHS = 103;
const paragraph = (chapter, at) => `第 ${chapter} 章第 ${at} 段：门店客流与复购需要持续跟进，**重点**核对价格与库存。`;

// About 4 MiB: 400 chapters, each a heading and 103 paragraphs.
const LONG = [
  `# ${TITLE}`,
  ...Array.from({ length: CHAPTERS }, (_, chapter) =>
    [`## 第 ${chapter + 1} 章`, ...Array.from({ length: PARAGRAPHS }, (_, at) => paragraph(chapter + 1, at + 1))].join(
      "\n\n",
    ),
  ),
].join("\n\n");
const TASK = scriptTask({ id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e71", input: { topic: "经营" }, result: LONG });

// Each press begins where the one before ended, so that every one crosses the whole text.
const PRESSES = [
  ...Array.from({ length: 8 }, () => [
    ["End", Key.END, "end"],
    ["Home", Key.HOME, "top"],
  ]).flat(),
  ["Ctrl+End", Key.chord(Key.CONTROL, Key.END), "end"],
  ["Ctrl+Home", Key.chord(Key.CONTROL, Key.HOME), "top"],
];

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
        await app.execute(watch_rest);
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

// The number of chapters the result's chapter list counts.
const chaptersCounted = (app) =>
  app.execute(() =>
    Number(/^章节导航 (\d+) 节$/.exec(document.querySelector(".cv-contents > summary")?.textContent)?.[1] ?? 0),
  );

// Where the caret is after a key: in the text the member clicked in, or where it fell.
const caretAt = (app) =>
  app.execute(() => {
    const text = document.querySelector(".cv-result-body .markdown");
    const anchor = getSelection()?.anchorNode;
    return text?.contains(anchor) && anchor !== text
      ? "in the text"
      : `on ${anchor?.nodeName} ${anchor?.className ?? ""}`;
  });

const POLLS = 5;

test("PageDown over a 4 MiB result that grows at every poll moves a screen a press, the caret in the text", async (t) => {
  const task = scriptTask({ id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e72", input: { topic: "经营" }, result: LONG });
  let reads = 0;
  // A chapter more at every read of the task.
  const grow = (request) => {
    if (request.status !== undefined || request.pathname !== "/api/task") return;
    reads += 1;
    task.result += `\n\n## 补充 ${reads}\n\n${paragraph(9_000 + reads, 1)}`;
  };
  await walkRoad(
    async ({ app, service }) => {
      await openRoute(app, `/results/${task.id}`);
      await waitForHeading(app, TITLE);
      await waitForXpath(app, `//*[contains(@class, "cv-contents")]/summary[.="章节导航 ${CHAPTERS + 1} 节"]`);
      service.listeners.add(grow);
      const first = await app.call(
        app.driver.findElement(By.xpath(`//p[starts-with(normalize-space(.), "第 1 章第 2 段")]`)),
        "finding a paragraph",
      );
      await app.call(first.click(), "clicking in the text");
      const from = await chaptersCounted(app);
      const faults = [];
      let presses = 0;
      // Presses until five more readings are drawn, and one after.
      for (let after = 1; after > 0; presses += 1) {
        if ((await chaptersCounted(app)) >= from + POLLS) after -= 1;
        const screen = await app.execute(() => document.querySelector(".main-shell").clientHeight);
        const marked = await app.execute(block_at_bottom);
        await app.execute(watch_rest);
        await app.call(app.driver.actions().sendKeys(Key.PAGE_DOWN).perform(), "pressing PageDown");
        await app.executeAsync((done) => window.__rest.then(done));
        // The block at the screen's bottom goes up a screen, less the lines WebKit keeps in view.
        const now = await app.execute(top_of, marked.text);
        if (now === null || marked.top - now < screen / 2) {
          faults.push(
            `press ${presses + 1}: moved ${now === null ? "out of the drawn text" : Math.round(marked.top - now)}`,
          );
        }
        const caret = await caretAt(app);
        if (caret !== "in the text") faults.push(`press ${presses + 1}: the caret ${caret}`);
      }
      service.listeners.delete(grow);
      t.diagnostic(`${presses} presses over ${reads} reads`);
      assert.deepEqual(faults, []);
    },
    { prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [task]) },
  );
});
