// A member selects, in the real application, a long result drawn near the view only by dragging past
// the screen's edge, the text scrolling under the held pointer while the window draws it: down and
// up, over a text whose lines end in LF and one whose lines end in CR LF. The selection goes from
// where the drag began, and the application goes on to exit cleanly; should it end otherwise (a web
// process crash ends it with status 133), the walk's failure shows the application's log.

import assert from "node:assert/strict";
import { test } from "node:test";
import { Origin } from "selenium-webdriver";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForHeading, waitForXpath } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const TITLE = "经营要点汇总";
const CHAPTERS = 120;
const paragraph = (chapter, at) => `第 ${chapter} 章第 ${at} 段：门店客流与复购需要持续跟进，重点核对价格与库存。`;
// About 300,000 characters: drawn near the view only.
const lines = [
  `# ${TITLE}`,
  ...Array.from({ length: CHAPTERS }, (_, chapter) =>
    [`## 第 ${chapter + 1} 章`, ...Array.from({ length: 40 }, (_, at) => paragraph(chapter + 1, at + 1))].join("\n\n"),
  ),
].join("\n\n");
const ENDS = [
  ["LF", lines, "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9ea1"],
  ["CR LF", lines.replaceAll("\n", "\r\n"), "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9ea2"],
];
// Screens the drag scrolls before it is let go.
const SCREENS = 4;

// Where in a paragraph the drag begins: before its character number `AT`.
const AT = 10;

// In the page: the first paragraph drawn well inside the screen, once one is drawn there, and where
// its character number `at` begins, in the window.
function paragraphOnScreen(at) {
  const { top, bottom } = document.querySelector(".main-shell").getBoundingClientRect();
  const found = [...document.querySelectorAll(".cv-result-body p")].find((block) => {
    const box = block.getBoundingClientRect();
    return block.firstChild instanceof Text && box.top >= top + 100 && box.bottom <= bottom - 100;
  });
  if (!found) return null;
  const range = document.createRange();
  range.setStart(found.firstChild, at);
  range.setEnd(found.firstChild, at + 1);
  const box = range.getBoundingClientRect();
  return { text: found.textContent, x: Math.round(box.left + 1), y: Math.round(box.top + box.height / 2) };
}

// In the page: the result's scroller moved a step on in `direction` (1 down, -1 up), as WebKit moves
// it for a drag held past its edge; gives how far it is from `from` and whether it is at an end.
function scrollStep(direction, from) {
  const STEP = 120;
  const scroller = document.querySelector(".main-shell");
  scroller.scrollTop += direction * STEP;
  const end = scroller.scrollHeight - scroller.clientHeight;
  return {
    moved: Math.abs(scroller.scrollTop - from),
    screen: scroller.clientHeight,
    stuck: scroller.scrollTop <= 0 || scroller.scrollTop >= end,
  };
}

for (const [ends, text, id] of ENDS) {
  test(`dragging past the screen's edge down and up over a result with ${ends} line ends selects from where the drag began`, async (t) => {
    const task = scriptTask({ id, input: { topic: "经营" }, result: text });
    await walkRoad(
      async ({ app }) => {
        await openRoute(app, `/results/${task.id}`);
        await waitForHeading(app, TITLE);
        await waitForXpath(app, `//*[contains(@class, "cv-contents")]/summary[.="章节导航 ${CHAPTERS + 1} 节"]`);
        const height = await app.execute(() => innerHeight);
        for (const [direction, share, edge] of [
          [1, 0.3, height - 1],
          [-1, 0.7, 1],
        ]) {
          await app.execute((share) => {
            const scroller = document.querySelector(".main-shell");
            scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * share;
          }, share);
          let started;
          while (!(started = await app.execute(paragraphOnScreen, AT)));
          await app.call(
            app.driver
              .actions()
              .move({ origin: Origin.VIEWPORT, x: started.x, y: started.y })
              .press()
              .move({ origin: Origin.VIEWPORT, x: 300, y: edge })
              .perform(),
            "pressing in the text and dragging to the screen's edge",
          );
          // WebKit scrolls the text under a pointer held past the scroller's edge, and the selection
          // follows the pointer over what comes under it: the scroller moved a step at a time, the
          // pointer moving along the edge after each, until it has moved some screens. (WebKit
          // scrolls no further for a pointer the driver holds inside the window: the driver cannot
          // take it past the window's edge.)
          const from = await app.execute(() => document.querySelector(".main-shell").scrollTop);
          let step = { moved: 0, screen: 1, stuck: false };
          for (let at = 0; step.moved < SCREENS * step.screen && !step.stuck; at += 1) {
            step = await app.execute(scrollStep, direction, from);
            await app.call(
              app.driver
                .actions()
                .move({ origin: Origin.VIEWPORT, x: 300 + (at % 2), y: edge })
                .perform(),
              "moving the pointer held at the edge",
            );
          }
          const moved = step.moved;
          await app.call(app.driver.actions().release().perform(), "letting the drag go");
          const selected = await app.execute(() => getSelection().toString());
          t.diagnostic(`${direction > 0 ? "down" : "up"}: ${Math.round(moved)} px, ${selected.length} characters`);
          // From where the drag began: the rest of its paragraph down, the paragraph's beginning up.
          const part = direction > 0 ? started.text.slice(AT) : started.text.slice(0, AT);
          assert.ok(
            direction > 0 ? selected.startsWith(part) : selected.endsWith(part),
            `the selection of ${selected.length} characters goes from where the drag began`,
          );
        }
      },
      { prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [task]) },
    );
  });
}
