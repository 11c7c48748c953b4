// The direct-tools road in the real application: the member finds a tool by searching, fills it,
// leaves and comes back to the draft, submits, watches the task reach its result on the tool page
// and asks for a revision.

import assert from "node:assert/strict";
import { test } from "node:test";
import { update_account } from "../service/service_state.js";
import { clickXpath, openRoute, press, type, waitForHeading, waitForXpath, xpathText } from "./support/page.js";
import { ACCEPTED, walkRoad } from "./support/road.js";
import { received } from "./support/service.js";
import { SCRIPT_TOOL, shopProfile } from "./support/member_fixtures.js";

const TOPIC = "母亲节花束预订";

const inPanel = (text) => `//*[contains(@class,'result-panel')]//*[normalize-space(.)=${xpathText(text)}]`;
const panelHolds = (text) => `//*[contains(@class,'result-panel')]//p[contains(.,${xpathText(text)})]`;
const draftStatus = (text) => `//p[contains(@class,'draft-status') and contains(.,${xpathText(text)})]`;

test("a member searches a tool, keeps the draft across leaving, follows the task to its result and revises it", async () => {
  await walkRoad(
    async ({ app, service, account }) => {
      await openRoute(app, "/tools");
      await type(app, 'input[aria-label="搜索工具"]', "口播");
      await clickXpath(app, `//section[@aria-label='工具目录']//button[contains(.,${xpathText(SCRIPT_TOOL.name)})]`);
      await waitForHeading(app, SCRIPT_TOOL.name);
      await waitForXpath(app, draftStatus("填写后自动保存"));
      await type(app, 'textarea[name="topic"]', TOPIC);
      await waitForXpath(app, draftStatus("草稿已保存"));

      await press(app, "返回首页");
      await waitForXpath(app, "//h1[not(normalize-space(.)=" + xpathText(SCRIPT_TOOL.name) + ")]");
      await openRoute(app, "/tools/P08");
      await waitForHeading(app, SCRIPT_TOOL.name);
      await waitForXpath(app, `//textarea[@name='topic' and .=${xpathText(TOPIC)}]`);

      await press(app, "提交演练任务");
      await waitForXpath(app, inPanel("正在排队，请稍候"));
      await waitForXpath(app, inPanel("生成结果"));
      await waitForXpath(app, panelHolds("今天教你挑选适合自己的火锅锅底。"));

      await type(app, ".result-panel textarea", "再短一些");
      await clickXpath(app, "//button[starts-with(normalize-space(.),'生成修改版')]");
      await waitForXpath(app, inPanel("正在排队，请稍候"));

      const [submitted, revision] = received(service, "POST", "/api/tasks").map((request) => request.body);
      assert.deepEqual(submitted.input, { topic: TOPIC });
      assert.equal(revision.kind, "revise");
      assert.equal(revision.sourceId, account.tasks.at(-1).id);
      assert.deepEqual(revision.input, { instruction: "再短一些" });
    },
    {
      prepare: (service, account) =>
        update_account(service.state, account.phone, {
          consent: ACCEPTED,
          expires: Date.now() + 30 * 86_400_000,
          me: {
            modules: [SCRIPT_TOOL],
            profiles: [shopProfile(account.id)],
          },
        }),
    },
  );
});
