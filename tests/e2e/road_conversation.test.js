// The conversation road in the real application: a member opens it from the menu, sends a request,
// answers the question card the service asks and starts the task the conversation prepared; unsent
// text the member agreed to leave at sign-out goes with a sign-out the service could not confirm;
// an update asks before the text is lost to its restart.

import assert from "node:assert/strict";
import { test } from "node:test";
import { update_account } from "../service/service_state.js";
import { clickXpath, type, waitForHeading, waitForXpath, xpathText } from "./support/page.js";
import { ACCEPTED, walkRoad } from "./support/road.js";
import { received } from "./support/service.js";
import { signIn, signInHeading } from "./support/sign_in_page.js";
import { UPDATE_MANIFEST, updateDialog } from "./support/update_offer.js";

const button = (text) => `//button[normalize-space(.)=${xpathText(text)} or @aria-label=${xpathText(text)}]`;
const shown = (text) => `//*[contains(text(),${xpathText(text)})]`;

const CONTENT_MEMBER = (service, account) =>
  update_account(service.state, account.phone, { consent: ACCEPTED, me: { newTaskRoute: "prompt-r1" } });
const COMPOSER = 'textarea[aria-label="描述你的任务"]';

async function open_conversation(app) {
  await clickXpath(app, `//nav[@aria-label='工作台导航']//button[@aria-label='对话']`);
  await waitForXpath(app, shown("今天想做什么？"));
}

async function send(app, box, text) {
  await type(app, `textarea[aria-label="${box}"]`, text);
  await clickXpath(app, button("发送需求"));
}

test("a member opens the conversation from the menu, answers its question and starts the prepared task", async () => {
  await walkRoad(
    async ({ app, service, account }) => {
      await open_conversation(app);
      await send(app, "描述你的任务", "先核对门店资料，再做定位");

      await waitForXpath(app, `//form[@aria-label='当前追问']//h3[normalize-space(.)='请核对门店资料']`);
      await clickXpath(app, `//label[contains(.,'我已逐项核对以上真实资料并同意保存')]`);
      await clickXpath(app, button("确认并保存门店资料"));
      await waitForXpath(app, shown("门店资料已确认。接下来可以生成首次定位。"));
      const answered = received(service, "POST", "/api/conversations/message").at(-1);
      assert.equal(answered.body.answer?.key, "profile_confirmation");

      await clickXpath(app, button("确认并开始制作"));
      await waitForXpath(app, shown("本次任务与使用规则"));
      const [started] = received(service, "POST", "/api/conversations/execute");
      assert.equal(started.status, 200);
      assert.equal(started.body.mode, "first_positioning");
      assert.equal(account.tasks.filter((task) => task.kind === "r1").length, 1, "one task was started");
    },
    { prepare: CONTENT_MEMBER },
  );
});

test("unsent text the member agreed to leave goes with a sign-out the service could not confirm", async () => {
  const UNSENT = "下周的探店选题先记在这里";
  await walkRoad(
    async ({ app, service }) => {
      await open_conversation(app);
      await type(app, COMPOSER, UNSENT);
      service.script({ method: "POST", path: "/api/logout", status: 500, body: { error: "退出暂未完成" } });
      await clickXpath(app, button("退出登录"));
      await waitForXpath(app, shown("首页或历史会话中有尚未发送的文字。"));
      await clickXpath(app, button("继续退出登录"));

      // The service did not confirm the sign-out; the native core had forgotten the login state
      // before asking, so this device is signed out all the same, and what the member agreed to
      // leave goes as on a confirmed sign-out.
      await waitForHeading(app, signInHeading);
      await waitForXpath(app, shown("网络未能确认服务端退出"));
      assert.equal(received(service, "POST", "/api/logout")[0]?.status, 500);
      await signIn(app);
      await open_conversation(app);
      assert.equal(await app.execute((css) => document.querySelector(css).value, COMPOSER), "");
    },
    { prepare: CONTENT_MEMBER },
  );
});

test("an update asks before unsent text is lost to its restart; putting it off keeps the text", async () => {
  const UNSENT = "明天的团购文案先写一半";
  await walkRoad(
    async ({ app }) => {
      // The offer opens by itself once signed in; the member puts it off and starts writing.
      await clickXpath(app, `${updateDialog}[@open]//button[normalize-space(.)='稍后更新']`);
      await open_conversation(app);
      await type(app, COMPOSER, UNSENT);

      await clickXpath(app, button("查看并更新"));
      await clickXpath(app, `${updateDialog}[@open]//button[normalize-space(.)='立即更新']`);
      await waitForXpath(app, shown("首页或历史会话中有尚未发送的文字，请先发送或自行保存后再更新。"));
      await clickXpath(app, button("先不更新"));

      // The offer gives way to the text, which stays where the member left it.
      await waitForXpath(app, `${updateDialog}[not(@open)]`);
      assert.equal(await app.execute((css) => document.querySelector(css).value, COMPOSER), UNSENT);
      // Nothing was downloaded: the installation never started.
      assert.deepEqual(await app.invoke("native_update_progress"), {
        ok: { phase: "idle", downloadedBytes: 0, totalBytes: 0 },
      });
    },
    {
      prepare: (service, account) => {
        CONTENT_MEMBER(service, account);
        service.script(UPDATE_MANIFEST);
      },
    },
  );
});
