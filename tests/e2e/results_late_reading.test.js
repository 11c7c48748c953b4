// A member opens, in the real application, a result whose reading misses its deadline twice, as on a
// machine too busy to read it in time: the text is shown as the plain text it is, and then, once a
// later reading comes, drawn as Markdown in its place. The page's requests to its reader are held
// back to make the misses, so the walk waits on what the member sees, never on a time.

import assert from "node:assert/strict";
import { test } from "node:test";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForHeading } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const MISSED = 2;
const TITLE = "进货提醒";
const TASK = scriptTask({
  id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e41",
  input: { topic: "进货" },
  result: `# ${TITLE}\n\n每周一补货，**先**核对库存。\n\n- 玫瑰 120 支\n- 百合 40 支`,
});

test("a result whose reading misses its deadline twice is shown as plain text, then drawn as Markdown", async () => {
  await walkRoad(
    async ({ app }) => {
      // The text is read a piece at a time, and the first readings of its piece are never sent: each
      // misses its deadline as a reading on a busy machine would. The plain text shown meanwhile stands
      // only until the next reading comes, so the page notes it as it appears.
      await app.execute((missed) => {
        const post = Worker.prototype.postMessage;
        window.__held_back = 0;
        Worker.prototype.postMessage = function (request, ...rest) {
          if (request?.kind === "read" && window.__held_back < missed) {
            window.__held_back += 1;
            return undefined;
          }
          const pieces = request?.kind === "open" && request.whole ? { ...request, whole: false } : request;
          return post.call(this, pieces, ...rest);
        };
        const seen = new MutationObserver(() => {
          const plain = document.querySelector(".cv-result-body .cv-plain-text");
          if (!plain) return;
          window.__plain = { text: plain.textContent, markdown: document.querySelector(".cv-result-body h1") !== null };
          seen.disconnect();
        });
        seen.observe(document.body, { childList: true, subtree: true });
      }, MISSED);
      await openRoute(app, `/results/${TASK.id}`);
      // Drawn as Markdown, once a reading came after the misses.
      await waitForHeading(app, TITLE);
      const drawn = await app.execute(() => ({
        plain: window.__plain,
        strong: document.querySelector(".cv-result-body strong")?.textContent,
        items: [...document.querySelectorAll(".cv-result-body li")].map((item) => item.textContent),
        still_plain: document.querySelector(".cv-result-body .cv-plain-text") !== null,
        held_back: window.__held_back,
      }));
      assert.deepEqual(drawn, {
        // Shown first as the text it is, its marks and all, and nothing of it as Markdown.
        plain: { text: TASK.result, markdown: false },
        strong: "先",
        items: ["玫瑰 120 支", "百合 40 支"],
        still_plain: false,
        held_back: MISSED,
      });
    },
    {
      prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [TASK]),
    },
  );
});
