// A member opens, in the real application, a result of quotes nested 31 deep over thousands of
// lines, as deep as is read as Markdown: the page lays them out and draws the text's last line,
// itself inside 31 quotes, so it was read as Markdown and not drawn as plain text.

import assert from "node:assert/strict";
import { test } from "node:test";
import { DEMO_ACCOUNT, update_account } from "../service/service_state.js";
import { openRoute, waitForHeading } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const DEPTH = 31;
const LAST_LINE = "本结果到此结束，末行";
const QUOTES = Array.from({ length: DEPTH }, (_, level) => `${">".repeat(level + 1)} 引文\n`).join("");
const TASK = {
  id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e31",
  module_id: "P08",
  kind: "tool",
  status: "completed",
  created: Date.now(),
  input: { topic: "引文" },
  generation_origin: { mode: "model" },
  result: `# 深层引文\n\n${QUOTES.repeat(80)}\n\n${">".repeat(DEPTH)} ${LAST_LINE}`,
};

test("a result of quotes nested 31 deep over thousands of lines is drawn to its last line", async () => {
  await walkRoad(
    async ({ app }) => {
      await openRoute(app, `/results/${TASK.id}`);
      await waitForHeading(app, "深层引文");
      // The reader goes to the end at once: the text's end is kept in view until its last line is
      // drawn there; the answer is how many quotes hold that line.
      const quotes = await app.executeAsync((lastLine, done) => {
        const look = () => {
          const body = document.querySelector(".cv-result-body .markdown");
          body?.lastElementChild?.scrollIntoView({ block: "end" });
          const holder = [...(body?.querySelectorAll("p") ?? [])].findLast((block) =>
            block.textContent.includes(lastLine),
          );
          if (!holder || holder.getBoundingClientRect().height === 0) {
            requestAnimationFrame(look);
            return;
          }
          let depth = 0;
          for (let parent = holder.parentElement; parent !== body; parent = parent.parentElement) {
            if (parent.matches("blockquote")) depth += 1;
          }
          done(depth);
        };
        look();
      }, LAST_LINE);
      assert.equal(quotes, DEPTH);
    },
    {
      prepare: (service) =>
        update_account(service.state, DEMO_ACCOUNT.phone, {
          tasks: [TASK],
          me: { modules: [{ id: "P08", name: "60秒口播脚本", points: 20, allowed: true, enabled: true }] },
        }),
    },
  );
});
