// A member reads, in the real application, a long result that the page itself scrolls to its end,
// and the window changes size before the view is told of that scroll (WebKit tells of a scroll at
// the next frame, the window's size at once): the reader stays at the end, where the last chapter is
// drawn, and is not taken back to where they were.

import { test } from "node:test";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForElement, waitForHeading, waitForXpath } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const CHAPTERS = 2000;
const TITLE = "经营要点汇总";
const chapter = (number) => `第 ${number} 章 经营要点`;
const TASK = scriptTask({
  id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e51",
  input: { topic: "经营" },
  result: [
    `# ${TITLE}`,
    ...Array.from({ length: CHAPTERS }, (_, at) =>
      [`## ${chapter(at + 1)}`, "门店客流与复购需要持续跟进，**重点**核对价格与库存。"].join("\n\n"),
    ),
  ].join("\n\n"),
});

// Waits until the text's units near the view are drawn, the frames that follow a scroll over.
async function drawn(app) {
  await app.executeAsync((done) => {
    let frames = 6;
    const next = () => (frames-- > 0 ? requestAnimationFrame(() => setTimeout(next, 0)) : done());
    next();
  });
  await waitForElement(app, ".cv-result-body .markdown:not([aria-busy])");
}

test("a long result scrolled to its end by the page, the window resized before the scroll is told of, shows its last chapter", async () => {
  await walkRoad(
    async ({ app }) => {
      await openRoute(app, `/results/${TASK.id}`);
      await waitForHeading(app, TITLE);
      await waitForElement(app, ".cv-contents > summary");
      await drawn(app);
      await app.execute(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
      });
      await drawn(app);
      await app.execute(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = scroller.scrollHeight;
        window.dispatchEvent(new Event("resize"));
      });
      await waitForXpath(app, `//h2[normalize-space(.)=${JSON.stringify(chapter(CHAPTERS))}]`);
    },
    {
      prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [TASK]),
    },
  );
});
