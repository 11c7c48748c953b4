// A member reads, in the real application, the middle of a 1.34 M-character result drawn near the view
// only, with the caret in a paragraph, when a poll removes a paragraph far above it, then one among
// the paragraphs drawn above it: the paragraph read stays where it is on screen, and PageDown, End
// and Home act on every press after the poll. Then a poll changes the characters at the start of the
// member's selection, so the selection is let go, and End and Home still act on every press.

import assert from "node:assert/strict";
import { test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { block_at_bottom, first_on_screen, top_of, watch_rest } from "../../web/tests/browser/long_result.js";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForHeading, waitForXpath } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const TITLE = "经营要点汇总";
const CHAPTERS = 480;
const PARAGRAPHS = 55;
const paragraph = (chapter, at) =>
  `第 ${chapter} 章第 ${at} 段：门店客流与复购需要持续跟进，重点核对价格与库存，每周复盘。`;

// Some 1.34 M characters: 480 chapters, each a heading and 55 paragraphs.
const FULL = [
  `# ${TITLE}`,
  ...Array.from({ length: CHAPTERS }, (_, chapter) =>
    [`## 第 ${chapter + 1} 章`, ...Array.from({ length: PARAGRAPHS }, (_, at) => paragraph(chapter + 1, at + 1))].join(
      "\n\n",
    ),
  ),
].join("\n\n");
const without = (text, gone) => text.replace(`${gone}\n\n`, "");
// The paragraph removed, in the second chapter, far above the member's place in the middle.
const REMOVED = paragraph(2, 5);

// In the page: where the drawn paragraph of `text` is on screen and where it begins in the text.
function drawnParagraph(text) {
  const found = [...document.querySelectorAll(".cv-result-body p")].find((block) => block.textContent === text);
  return found ? { top: found.getBoundingClientRect().top, at: Number(found.dataset.at) } : null;
}

// In the page: where the paragraph of `text` is on screen in every frame, until `__tops` is taken.
function watchTops(text) {
  const tops = [];
  window.__tops = tops;
  const look = () => {
    const found = [...document.querySelectorAll(".cv-result-body p")].find((block) => block.textContent === text);
    tops.push(found ? found.getBoundingClientRect().top : null);
    if (window.__tops === tops) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// Until the result's scroller rests with nothing pressed: the text near the view drawn and measured.
const rested = async (app) => {
  await app.execute(watch_rest, false);
  return app.executeAsync((done) => window.__rest.then(done));
};

const press = async (app, key) => {
  await app.execute(watch_rest);
  await app.call(app.driver.actions().sendKeys(key).perform(), "pressing a key");
  return app.executeAsync((done) => window.__rest.then(done));
};

// The keys pressed after a poll, and what each missed: PageDown moves the text a screen, End and Home
// reach the very end and the very top.
async function keysMissed(app, keys) {
  const missed = [];
  for (const [name, key] of keys) {
    if (name === "PageDown") {
      const screen = await app.execute(() => document.querySelector(".main-shell").clientHeight);
      const marked = await app.execute(block_at_bottom);
      await press(app, key);
      const now = await app.execute(top_of, marked.text);
      if (now === null || marked.top - now < screen / 2)
        missed.push(`PageDown: moved ${now === null ? "out of the drawn text" : Math.round(marked.top - now)}`);
      continue;
    }
    const rest = await press(app, key);
    const reached = name === "Home" ? rest.top <= 1 : rest.top >= rest.end - 1;
    if (!reached) missed.push(`${name}: at ${Math.round(rest.top)} of ${Math.round(rest.end)}`);
  }
  return missed;
}

const PAGE_DOWN = ["PageDown", Key.PAGE_DOWN];
const END = ["End", Key.END];
const HOME = ["Home", Key.HOME];

test("a poll that removes a paragraph above the member's place keeps it, and the keys act after it", async (t) => {
  const task = scriptTask({ id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e91", input: { topic: "经营" }, result: FULL });
  let next = null;
  // The text the next read of the task gives, once the walk sets one.
  const poll = (request) => {
    if (request.status === undefined && request.pathname === "/api/task" && next !== null) task.result = next;
  };
  await walkRoad(
    async ({ app, service }) => {
      service.listeners.add(poll);
      await openRoute(app, `/results/${task.id}`);
      await waitForHeading(app, TITLE);
      await waitForXpath(app, `//*[contains(@class, "cv-contents")]/summary[.="章节导航 ${CHAPTERS + 1} 节"]`);
      await app.execute(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = scroller.scrollHeight / 2;
      });
      let read;
      while (!(read = await app.execute(first_on_screen)));
      const clicked = await app.call(
        app.driver.findElement(By.xpath(`//p[normalize-space(.)=${JSON.stringify(read)}]`)),
        "finding the paragraph read",
      );
      await app.call(clicked.click(), "clicking in the text");
      // Far above the paragraph read (in a gap), then among the units drawn above it.
      const [chapter, at] = /第 (\d+) 章第 (\d+) 段/.exec(read).slice(1).map(Number);
      for (const gone of [REMOVED, paragraph(at > 20 ? chapter : chapter - 1, at > 20 ? at - 20 : at + 30)]) {
        await rested(app);
        const before = await app.execute(drawnParagraph, read);
        await app.execute(watchTops, read);
        const last = next ?? FULL;
        next = without(last, gone);
        const moved = before.at - last.length + next.length;
        await waitForXpath(app, `//p[@data-at="${moved}"]`);
        const tops = await app.execute(() => {
          const taken = window.__tops;
          window.__tops = null;
          return taken;
        });
        // And where it is now the change is drawn, whatever frames came before.
        tops.push((await app.execute(drawnParagraph, read))?.top ?? null);
        const runs = tops.filter((top, frame) => frame === 0 || top !== tops[frame - 1]);
        t.diagnostic(
          `the paragraph read at ${before.top} px, then through ${tops.length} frames at ${runs.join(", ")}`,
        );
        // The scroller stands on whole pixels, so the text may round by one before the poll and one after.
        assert.deepEqual(
          tops.filter((top) => top === null || Math.abs(top - before.top) >= 2),
          [],
        );
      }
      assert.deepEqual(await keysMissed(app, [PAGE_DOWN, PAGE_DOWN, END, HOME, END, HOME]), []);

      // A selection over a paragraph the next poll changes: it is let go.
      await app.execute(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = scroller.scrollHeight / 2;
      });
      let selected;
      while (!(selected = await app.execute(first_on_screen)));
      const element = await app.call(
        app.driver.findElement(By.xpath(`//p[normalize-space(.)=${JSON.stringify(selected)}]`)),
        "finding the paragraph selected",
      );
      await app.call(element.click(), "clicking in the text");
      // Characters 6 to 20 of the paragraph selected; the poll changes its first 8: an end of the
      // selection is on characters that are no more.
      await app.execute((text) => {
        const found = [...document.querySelectorAll(".cv-result-body p")].find((block) => block.textContent === text);
        getSelection().setBaseAndExtent(found.firstChild, 6, found.firstChild, 20);
      }, selected);
      assert.equal(await app.execute(() => getSelection().toString()), selected.slice(6, 20));
      const replaced = `另${selected.slice(1, 7)}次${selected.slice(8)}`;
      next = next.replace(selected, replaced);
      await waitForXpath(app, `//p[normalize-space(.)=${JSON.stringify(replaced)}]`);
      assert.equal(await app.execute(() => getSelection().toString()), "");
      assert.deepEqual(await keysMissed(app, [END, HOME, HOME, END, HOME]), []);
      service.listeners.delete(poll);
    },
    { prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [task]) },
  );
});
