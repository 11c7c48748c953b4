// A member opens, in the real application, results whose texts take an unusual shape:
// - quotes nested 31 deep over thousands of lines, as deep as is read as Markdown: the page lays them
//   out and draws the text's last line, itself inside 31 quotes, so it was read as Markdown and not
//   drawn as plain text;
// - half a character, as a text cut inside an emoji leaves it: the service writes it as an escape of
//   half a surrogate pair, and it costs that character alone, drawn as U+FFFD, while the shell's task
//   list and the history go on listing every result.

import assert from "node:assert/strict";
import { test } from "node:test";
import { DEMO_ACCOUNT, update_account } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { clickXpath, openRoute, waitForHeading, waitForXpath, xpathText } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const DEPTH = 31;
const LAST_LINE = "本结果到此结束，末行";
const QUOTES = Array.from({ length: DEPTH }, (_, level) => `${">".repeat(level + 1)} 引文\n`).join("");
const TASK = scriptTask({
  id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e31",
  input: { topic: "引文" },
  result: `# 深层引文\n\n${QUOTES.repeat(80)}\n\n${">".repeat(DEPTH)} ${LAST_LINE}`,
});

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
      prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [TASK]),
    },
  );
});

// An emoji cut after its first half in the result, and a lone second half in the topic the history
// lists: the service's JSON writes each as an escape of half a surrogate pair.
const CUT = scriptTask({
  id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e32",
  created: Date.now() - 60_000,
  input: { topic: "挑花\udc00" },
  result: "# 口播稿\n\n今天教你挑花\ud83d，先看花茎。",
});
const WHOLE = [
  { ...CUT, id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e33", module_id: "P05", input: { topic: "开业" }, result: "开业" },
  { ...CUT, id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e34", module_id: "P06", input: { topic: "节日" }, result: "节日" },
];
const TOOLS = [
  { id: "P08", name: "60秒口播脚本" },
  { id: "P05", name: "开业活动文案" },
  { id: "P06", name: "节日促销文案" },
].map((tool) => ({ ...tool, points: 20, allowed: true, enabled: true }));

test("a result holding half a character opens with U+FFFD in its place, and the task list and history list every result", async () => {
  await walkRoad(
    async ({ app }) => {
      // The shell's task list, read whole: the home's recent results hold all three.
      await openRoute(app, "/home");
      await waitForXpath(
        app,
        "//section[contains(@class,'cv-recent')][count(.//div[contains(@class,'result-list')]/button)=3]",
      );

      await openRoute(app, "/results");
      await waitForHeading(app, "我的成果");
      const history = "//div[contains(@class,'history-results')]";
      for (const { name } of TOOLS) await waitForXpath(app, `${history}/button[.//strong[.=${xpathText(name)}]]`);

      await clickXpath(app, `${history}/button[.//strong[.=${xpathText("60秒口播脚本")}]]`);
      await waitForHeading(app, "60秒口播脚本");
      await waitForXpath(
        app,
        `//*[contains(@class,'cv-result-body')]//p[contains(.,${xpathText("今天教你挑花\uFFFD，先看花茎。")})]`,
      );
      const alerts = await app.execute(() =>
        [...document.querySelectorAll('[role="alert"]')].map((alert) => alert.innerText),
      );
      assert.deepEqual(
        alerts.filter((text) => text.includes("页面加载失败")),
        [],
      );
    },
    {
      prepare: (service) =>
        update_account(service.state, DEMO_ACCOUNT.phone, { tasks: [CUT, ...WHOLE], me: { modules: TOOLS } }),
    },
  );
});
