// The account road in the real application: the member accepts the AI notice, changes the login
// phone (the old phone's code asked for again once the resend wait has run out, then the new
// phone's code), reads the deletion terms, requests the deletion with the current password and is
// shown the deletion's status. The member's nickname, renamed on the business profile, stays
// renamed; a new member's first-use screen tells why signing out waits and when it failed.

import assert from "node:assert/strict";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { AI_NOTICE } from "../service/contract.js";
import { account_by_phone, DEMO_ACCOUNT, masked_phone } from "../service/service_state.js";
import {
  clickXpath,
  labelledField,
  openRoute,
  press,
  type,
  typeInto,
  waitForHeading,
  waitForXpath,
  xpathText,
} from "./support/page.js";
import { walkRoad } from "./support/road.js";
import { received, waitForAnswered } from "./support/service.js";
import { onSignInPage, signInHeading } from "./support/sign_in_page.js";

// The walk clicks controls that take the click: on a busy machine one can still be disabled (the
// reply it waits for not yet in), where a click does nothing.
const button = (text) => `//button[normalize-space(.)=${xpathText(text)}][not(@disabled)]`;
const label = (text) => `//label[contains(normalize-space(.),${xpathText(text)})][not(.//input[@disabled])]`;
const line = (text) => `//p[normalize-space(.)=${xpathText(text)}]`;
const sendCode = "//button[not(@disabled) and normalize-space(.)='验证身份并发送验证码']";
const countdown = "//button[@disabled and substring-after(normalize-space(.),'秒')='后可重新申请']";

const NEW_PHONE = "13900000002";

const lastCode = (service, purpose) => service.state.sms_sent.findLast((sms) => sms.purpose === purpose).code;

/** The page's and the service's clocks, stopped at one time and moved only by the test: what the page
 *  counts down is then the service's wait to the second, however long the steps take. */
async function stopClocks(app, service) {
  let now = await app.execute(() => {
    const clock = { now: Date.now(), real: Date.now };
    window.stoppedClock = clock;
    Date.now = () => clock.now;
    return clock.now;
  });
  service.state.now = () => now;
  return {
    async advance(ms) {
      now += ms;
      await app.execute((to) => (window.stoppedClock.now = to), now);
    },
    async release() {
      service.state.now = () => Date.now();
      await app.execute(() => (Date.now = window.stoppedClock.real));
    },
  };
}

/** The phone change on the account's security page, from the bound phone to NEW_PHONE. */
async function changePhone(app, service) {
  await openRoute(app, "/account/security/phone");
  await waitForXpath(app, line("已绑定：" + masked_phone(DEMO_ACCOUNT.phone)));
  await clickXpath(app, button("更换绑定手机号"));
  await type(app, 'input[aria-label="绑定当前密码"]', DEMO_ACCOUNT.password);
  const clocks = await stopClocks(app, service);
  await clickXpath(app, sendCode);
  const sentToOld = line(`验证码已提交发送至 ${masked_phone(DEMO_ACCOUNT.phone)}，请查收。`);
  await waitForXpath(app, sentToOld);

  // Started again, the flow counts down the wait of the code just sent before it sends another.
  await clickXpath(app, button("取消本次验证"));
  await clickXpath(app, button("更换绑定手机号"));
  await waitForXpath(app, countdown);
  const shown = await app.call(app.driver.findElement(By.xpath(countdown)).getText(), "reading the countdown");
  assert.equal(shown, `${service.state.resend_ms / 1000}秒后可重新申请`, "the countdown starts at the wait left");
  await type(app, 'input[aria-label="绑定当前密码"]', DEMO_ACCOUNT.password);
  await clocks.advance(service.state.resend_ms);
  await clickXpath(app, sendCode);
  await waitForXpath(app, sentToOld);
  await type(app, 'input[aria-label="绑定短信验证码"]', lastCode(service, "change_old"));
  await clickXpath(app, button("验证原手机号"));

  await waitForXpath(app, line("原手机号已核验，请验证新手机号。"));
  await type(app, 'input[aria-label="绑定手机号"]', NEW_PHONE);
  await clickXpath(app, sendCode);
  await waitForXpath(app, line(`验证码已提交发送至 ${masked_phone(NEW_PHONE)}，请查收。`));
  await type(app, 'input[aria-label="绑定短信验证码"]', lastCode(service, "change_new"));
  await clickXpath(app, button("确认更换手机号"));

  await waitForXpath(app, line("手机号已更新，当前登录保留，其他登录已撤销。"));
  await waitForXpath(app, line("已绑定：" + masked_phone(NEW_PHONE)));
  await clocks.release();
  const challenges = received(service, "POST", "/api/sms/challenges");
  assert.deepEqual(
    challenges.map((request) => [request.body.purpose, request.status]),
    [
      ["change_old", 200],
      ["change_old", 200],
      ["change_new", 200],
    ],
  );
}

test("a member accepts the AI notice, changes the login phone, requests the account's deletion and sees its status", async () => {
  await walkRoad(async ({ app, service, account }) => {
    await openRoute(app, "/account/security/ai");
    await clickXpath(app, label("我已阅读《AI 数据处理说明》"));
    await clickXpath(app, button("同意使用 AI"));
    await waitForXpath(app, "//h3[normalize-space(.)='撤回 AI 使用同意']");
    const [consent] = received(service, "POST", "/api/ai-consent");
    assert.deepEqual(
      { action: consent.body.action, version: consent.body.version },
      {
        action: "accept",
        version: AI_NOTICE.version,
      },
    );
    assert.equal(consent.status, 200);

    await changePhone(app, service);
    assert.equal(account.phone, NEW_PHONE);

    await openRoute(app, "/account/security/deletion");
    await waitForHeading(app, "注销账号");
    // The terms the service answered are shown before anything can be confirmed.
    await waitForXpath(app, `//*[contains(.,'个自然日内清理')]`);
    await type(app, 'input[aria-label="注销确认的当前密码"]', DEMO_ACCOUNT.password);
    await clickXpath(app, label("我已了解这是共同账号注销"));
    await clickXpath(app, button("确认注销共同账号"));
    await waitForHeading(app, "注销处理状态");
    assert.equal(received(service, "POST", "/api/account/deletion").length, 1);
    // A later read may still be on its way: the last one answered counts.
    const lifecycle_reads = received(service, "GET", "/api/account/lifecycle");
    assert.equal(lifecycle_reads.findLast((request) => request.status !== undefined)?.status, 200);
  });
});

const PROFILE = "//section[@aria-label='经营资料']";
const CONFIRM_PROFILE = label("我已核对本页填写的经营资料真实、准确");
const NICKNAME = labelledField("昵称", { scope: PROFILE });
const TEXT_PROFILE_UNSAVED = "门店资料尚未保存，请保存或放弃本次修改后再退出。";
const TEXT_LOGOUT_UNREAD = "暂未收到提交结果，操作可能已成功。";
const choice = (group, text) =>
  `${PROFILE}//div[@aria-label=${xpathText(group + "常用选项")}]/button[normalize-space(.)=${xpathText(text)}]`;
const shownValue = (app, xpath) =>
  app.execute((path) => document.evaluate(path, document, null, 9, null).singleNodeValue?.value, xpath);

async function fillRequiredFacts(app) {
  await clickXpath(app, choice("行业大类", "餐饮美食"));
  await clickXpath(app, choice("目标客群", "上班族"));
  await clickXpath(app, choice("主营项目", "火锅"));
  await clickXpath(app, `${PROFILE}${label("抖音")}`);
}

test("a member renames the nickname on the business profile, saves twice and signs out", async () => {
  await walkRoad(async ({ app, service, account }) => {
    await openRoute(app, "/profiles");
    await waitForHeading(app, "我的经营资料");
    await typeInto(app, NICKNAME, "新名字");
    await fillRequiredFacts(app);
    await clickXpath(app, CONFIRM_PROFILE);
    await press(app, "保存资料");
    await waitForXpath(app, line("资料已保存。"));
    await waitForXpath(app, "//div[@class='user']//strong[normalize-space(.)='新名字']");

    // Saved again with nothing changed: the name the first save replaced never comes back.
    await clickXpath(app, CONFIRM_PROFILE);
    await press(app, "保存资料");
    await waitForAnswered(
      service,
      (request) => request.pathname === "/api/business-profile" && request.body?.expectedVersion === 2,
    );
    await waitForXpath(app, line("资料已保存。"));
    assert.equal(await shownValue(app, NICKNAME), "新名字");
    assert.deepEqual(
      received(service, "POST", "/api/account/nickname").map((request) => request.body),
      [{ name: "新名字" }],
    );
    assert.equal(account.name, "新名字");

    await press(app, "退出登录");
    await waitForHeading(app, signInHeading);
  });
});

test("a new member's first-use screen warns of unsaved edits, discards them, and shows a failed sign-out", async () => {
  await onSignInPage(async ({ app, service }) => {
    account_by_phone(service.state, DEMO_ACCOUNT.phone).name = "";
    const signInToFirstUse = async () => {
      await type(app, 'input[name="phone"]', DEMO_ACCOUNT.phone);
      await type(app, 'input[name="password"]', DEMO_ACCOUNT.password);
      await press(app, "登录");
      await waitForHeading(app, "填写经营资料");
    };
    await signInToFirstUse();
    await typeInto(app, NICKNAME, "新门店");
    await clickXpath(app, choice("行业大类", "餐饮美食"));

    await press(app, "退出登录");
    await waitForXpath(
      app,
      `//main[contains(@class,'business-profile-onboarding')]//*[@role='alert']//p[normalize-space(.)=${xpathText(TEXT_PROFILE_UNSAVED)}]`,
    );
    assert.equal(received(service, "POST", "/api/logout").length, 0);

    await press(app, "放弃本次修改");
    await clickXpath(app, `//div[contains(@class,'profile-discard')]${button("确认放弃")}`);
    assert.equal(await shownValue(app, NICKNAME), "");
    await press(app, "退出登录");
    await waitForHeading(app, signInHeading);
    assert.equal(received(service, "POST", "/api/logout").length, 1);

    // The service answers the sign-out with a page the application cannot read. The native core
    // has forgotten this device's login state already, so the next account read ends the session;
    // the service holds its answer here until the failure has been read.
    await signInToFirstUse();
    let release;
    const read = new Promise((resolve) => (release = resolve));
    service.script({ method: "GET", path: "/api/me", until: read, times: 3 });
    service.script({ method: "POST", path: "/api/logout", status: 200, body: "服务维护中" });
    await press(app, "退出登录");
    await waitForXpath(
      app,
      `//main[contains(@class,'business-profile-onboarding')]/div[@role='alert'][contains(.,${xpathText(TEXT_LOGOUT_UNREAD)})]`,
    );
    release();
  });
});
