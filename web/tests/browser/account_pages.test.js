// The account and wallet pages of the built page in Chromium against the fake service: the phone
// change in two steps, AI consent withdrawn and accepted, a personal record whose deletion reply
// was lost, the export in a browser, and a redemption whose refresh failed; each screen checked
// with axe-core and photographed at both sizes.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import {
  assert_accessible,
  built_page_suite,
  DEMO,
  go,
  path_of,
  pause_page_clock,
  photograph,
  sign_in,
  style_of,
} from "./support.js";

const SHOTS = "/tmp/account-pages";

describe("account and wallet pages against the fake service", () => {
  const suite = built_page_suite();
  const { sent } = suite;

  async function signed_in_at(path, fields) {
    if (fields) await suite.set_account(fields);
    const page = await suite.open("/login");
    await page.clock.install();
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    await go(page, path);
    return page;
  }
  const last_code = (purpose) => suite.service.state.sms_sent.filter((sms) => sms.purpose === purpose).at(-1).code;

  it("changes the login phone in two steps: a wrong code refused, the resend countdown honoured", async () => {
    const page = await signed_in_at("/account/security/phone");
    await page.getByText("已绑定：138****0000").waitFor();
    await assert_accessible(page, "phone panel");
    await page.getByRole("button", { name: "更换绑定手机号" }).click();
    await page.getByLabel("绑定当前密码").fill(DEMO.password);
    await page.getByRole("button", { name: "验证身份并发送验证码" }).click();
    await page.getByText("验证码已提交发送至 138****0000，请查收。").waitFor();
    // The page's clock stands still, so the countdown can be read against the service's time.
    await pause_page_clock(page);

    // Cancelled and started again, the flow waits out the code just sent.
    await page.getByRole("button", { name: "取消本次验证" }).click();
    await page.getByRole("button", { name: "更换绑定手机号" }).click();
    await page.getByLabel("绑定当前密码").fill(DEMO.password);
    const send = page.getByRole("button", { name: /秒后可重新申请$/ });
    const seconds_left = Number((await send.innerText()).match(/^(\d+)秒后可重新申请$/)?.[1]);
    const [resend_at] = [...suite.service.state.challenges.values()].map((challenge) => challenge.resendAt);
    const page_now = await page.evaluate(() => Date.now());
    assert.ok(
      Math.abs(seconds_left - (resend_at - page_now) / 1000) <= 1,
      `${seconds_left} s shown, the code may be sent again in ${(resend_at - page_now) / 1000} s`,
    );
    assert.equal(await send.isDisabled(), true);
    for (const challenge of suite.service.state.challenges.values()) challenge.resendAt = 0;
    // On to a second past the time the service gave: a busy page's clock may run behind the service's.
    await page.clock.fastForward(resend_at - page_now + 1_000);
    await page.getByRole("button", { name: "验证身份并发送验证码" }).click();
    await page.getByLabel("绑定短信验证码").waitFor();

    const wrong = last_code("change_old") === "000000" ? "111111" : "000000";
    await page.getByLabel("绑定短信验证码").fill(wrong);
    await page.getByRole("button", { name: "验证原手机号" }).click();
    await page.getByRole("alert").filter({ hasText: "验证码不正确。" }).waitFor();
    await page.getByLabel("绑定短信验证码").fill(last_code("change_old"));
    await page.getByRole("button", { name: "验证原手机号" }).click();
    await page.getByText("原手机号已核验，请验证新手机号。").waitFor();

    await page.getByLabel("绑定手机号").fill("13900000002");
    await page.getByRole("button", { name: "验证身份并发送验证码" }).click();
    // The code field stands from the last step: the new code is read once the service sent it.
    await page.getByText("验证码已提交发送至 139****0002，请查收。").waitFor();
    await page.getByLabel("绑定短信验证码").fill(last_code("change_new"));
    await photograph(page, `${SHOTS}/phone-change`);
    assert.equal(await style_of(page.locator(".sms-panel fieldset").first(), "border-top-width"), "0px");
    await page.getByRole("button", { name: "确认更换手机号" }).click();
    await page.getByText("手机号已更新，当前登录保留，其他登录已撤销。").waitFor();
    await page.getByText("已绑定：139****0002").waitFor();

    const challenges = sent("POST", "/api/sms/challenges").map((request) => request.body);
    const [old_step] = challenges;
    const new_step = challenges.at(-1);
    assert.equal("phone" in old_step, false);
    assert.equal(new_step.deviceId, old_step.deviceId);
    assert.equal(typeof new_step.verifiedChallengeId, "string");
    assert.equal("currentPassword" in new_step, false);
  });

  it("withdraws AI consent and accepts it again, each change sent once", async () => {
    const page = await signed_in_at("/account/security/ai");
    await page.getByText("尚未同意 AI 使用说明").waitFor();
    await page.getByLabel(/我已阅读《AI 数据处理说明》/).check();
    await page.getByRole("button", { name: "同意使用 AI" }).click();
    await page.getByText("已同意当前 AI 使用说明").waitFor();
    await assert_accessible(page, "AI consent");
    await photograph(page, `${SHOTS}/ai-consent`);
    assert.equal(await style_of(page.locator(".ai-consent-details > summary").first(), "min-height"), "48px");

    await page.getByLabel("确认对当前账号撤回 AI 使用同意").check();
    await page.getByRole("button", { name: "确认撤回同意" }).click();
    await page.getByText("已撤回 AI 使用同意").waitFor();
    // The overview reads the store's record: the shell knows of the withdrawal.
    await page.getByRole("button", { name: "← 返回账号与安全" }).click();
    await page.getByText("已撤回 AI 使用同意").waitFor();
    await page.getByRole("button", { name: "查看 AI 使用设置" }).click();
    await page.getByLabel(/我已阅读《AI 数据处理说明》/).check();
    await page.getByRole("button", { name: "同意使用 AI" }).click();
    await page.getByText("已同意当前 AI 使用说明").waitFor();
    const changes = sent("POST", "/api/ai-consent").map((request) => request.body.action);
    assert.deepEqual(changes, ["accept", "withdraw", "accept"]);
    assert.equal(path_of(page), "/account/security/ai");
  });

  it("keeps a deletion whose reply was lost marked unknown and never sends it again", async () => {
    const page = await signed_in_at("/account/security/data");
    await page.getByRole("button", { name: "学习笔记" }).click();
    await page.getByText("直播开场要先讲清楚优惠").waitFor();
    await page.getByRole("button", { name: "核对并删除" }).click();
    await page.getByLabel("我已核对所选内容和关联删除范围").check();
    suite.service.script({ method: "POST", path: "/api/account/data/delete", drop: "after" });
    await page.getByRole("button", { name: "确认删除所选内容" }).click();
    await page.getByText("本次删除结果待确认，请重新读取个人资料核对，暂不重复提交。").waitFor();
    assert.equal(await page.getByRole("button", { name: "确认删除所选内容" }).isDisabled(), true);
    await page.getByRole("button", { name: "核对并删除" }).click();
    assert.equal(await page.getByLabel("我已核对所选内容和关联删除范围").isDisabled(), true);
    await assert_accessible(page, "personal data");
    await photograph(page, `${SHOTS}/personal-data`);
    assert.equal(await style_of(page.locator(".personal-data-confirm").first(), "border-top-width"), "1px");
    assert.equal(sent("POST", "/api/account/data/delete").length, 1);

    // Read again: the service had deleted it, so the list no longer offers it.
    await page.getByRole("button", { name: "重新读取个人资料" }).click();
    await page.getByText("当前没有这一类可单独删除的个人内容。").waitFor();
  });

  it("exports the whole account in a browser as numbered downloads", async () => {
    const page = await signed_in_at("/account/security/data");
    const names = [];
    page.on("download", (download) => names.push(download.suggestedFilename()));
    await page.getByRole("button", { name: "导出全部账号资料" }).click();
    await page.getByText("已发起全部 9 个分卷下载，请在浏览器下载列表核对是否完整。").waitFor();
    assert.equal(names[0], "Selvane-账号资料-00001.json");
    assert.equal(names.at(-1), "Selvane-账号资料-00009.json");
  });

  it("shows a redemption as done when the refresh after it fails", async () => {
    const page = await signed_in_at("/membership", {
      me: { balance: { gift: 120, purchased: 30, learning: 5 }, devices: [{ platform: "windows" }] },
      ledger: [
        {
          id: "t1",
          title: "预留",
          created: 1_717_200_000_000,
          status: "completed",
          delta: -3,
          taskId: "t1",
          details: [{ id: "d1", kind: "gift", reason: "settle", delta: -3, created: 1_717_200_000_000 }],
        },
      ],
    });
    await page.getByRole("heading", { name: "积分使用记录" }).waitFor();
    await page.getByText("共 1 条记录").waitFor();
    await assert_accessible(page, "wallet");
    await photograph(page, `${SHOTS}/wallet`);
    assert.equal(await style_of(page.locator(".credit-item").first(), "padding-top"), "22px");

    await page.getByLabel("激活码").fill("  NO-SUCH-CODE ");
    await page.getByRole("button", { name: "确认兑换" }).click();
    await page.getByText("激活码不正确，请核对后重新兑换。").waitFor();
    assert.equal(sent("POST", "/api/redeem")[0].body.code, "NO-SUCH-CODE");

    await page.getByLabel("激活码").fill("SELVANE-STANDARD-30");
    // The account polling stands still, so the one failing read is the refresh after the redemption.
    await pause_page_clock(page);
    suite.service.script({ method: "GET", path: "/api/me", status: 503, body: { error: "服务暂时繁忙" } });
    await page.getByRole("button", { name: "确认兑换" }).click();
    await page.getByText(/激活码已兑换，但会员信息刷新未完成/).waitFor();
    assert.equal(await page.getByLabel("激活码").inputValue(), "");
    assert.equal(sent("POST", "/api/redeem").length, 2);
    await page.getByRole("button", { name: "重新刷新会员信息" }).click();
    await page.getByText("兑换成功").waitFor();
    assert.equal(sent("POST", "/api/redeem").length, 2, "the code was not sent again");
  });

  // Each malformed field of the account costs its own panel, whose render failure is logged; the
  // panel keeps its heading over the failure, and comes back by itself once a poll brings the field
  // sound.
  const MALFORMED_WALLET_FIELDS = [
    ["a balance", { balance: { gift: { bad: 1 }, purchased: 30, learning: 5 } }, "套餐赠送积分", /React error #31/],
    ["a device list that is no list", { devices: {} }, "设备绑定", /is not a function/],
    ["a device that is no record", { devices: [null] }, "设备绑定", /Cannot read properties of null/],
  ];
  for (const [what, me, lost, logged_as] of MALFORMED_WALLET_FIELDS) {
    it(`keeps the rest of the wallet when ${what} cannot be shown`, async () => {
      const sound = { balance: { gift: 120, purchased: 30, learning: 5 }, devices: [{ platform: "windows" }] };
      const page = await signed_in_at("/membership", { me: { ...sound, ...me } });
      await page.getByRole("heading", { name: "积分使用记录" }).waitFor();
      const failed = page.getByRole("alert").filter({ hasText: "这部分内容暂时无法显示，页面其他部分仍可使用。" });
      assert.equal(await failed.count(), 1);
      const headings = ["套餐赠送积分", "单独购买积分", "课程学习额度", "兑换激活码", "设备绑定"];
      for (const heading of headings) {
        assert.equal(await page.getByRole("heading", { name: heading }).isVisible(), true, heading);
      }
      const lost_panel = page.locator("section", { has: page.getByRole("heading", { name: lost }) });
      assert.equal(await lost_panel.getByRole("alert").count(), 1, "the failure sits under its panel's heading");
      assert.equal(await page.getByText("此页面暂时无法显示，请重新加载。").count(), 0);
      await assert_accessible(page, `wallet without the panel of ${what}`);
      // The panel's own render failure is logged; nothing else went wrong on the page.
      const logged = suite.opened.errors.splice(0);
      assert.ok(logged.length > 0);
      for (const error of logged) assert.match(error.message, logged_as);

      await suite.set_account({ me: sound });
      await failed.waitFor({ state: "detached" });
      await page.getByText("Windows 已绑定").waitFor();
      assert.equal(await page.getByText("120积分").count(), 1);
      for (const heading of headings)
        assert.equal(await page.getByRole("heading", { name: heading }).count(), 1, heading);
    });
  }

  it("shows the quota cards under cost-based billing", async () => {
    const now = Date.now();
    const page = await signed_in_at("/membership", {
      me: { billingBasis: "actual-model-cost-v1" },
      membership: {
        balance: {
          membershipPaidUntil: now + 86_400_000 * 20,
          monthly: { startsAt: now - 86_400_000, endsAt: now + 86_400_000 * 29, remainingPercent: 42.5 },
          addon: { expiresAt: now + 86_400_000 * 60, remainingPercent: 0, remainingNanoCny: 0 },
        },
      },
    });
    await page.getByRole("heading", { name: "会员与额度" }).waitFor();
    await page.getByText("43%").waitFor();
    await page.getByText("当前无可用加量额度").waitFor();
    await page
      .getByText("基础会员 ¥99／30 天；加量包 ¥29.50／份。费用由工作人员人工确认并办理，软件内无需支付或兑换。")
      .waitFor();
    assert.equal(await page.getByText("兑换激活码").count(), 0);
    assert.equal(await style_of(page.locator(".cost-balance-value").first(), "font-size"), "32px");
    assert.equal(await style_of(page.locator(".cost-balance-grid").first(), "column-gap"), "16px");
    await assert_accessible(page, "membership quota");
    await photograph(page, `${SHOTS}/membership-quota`);
  });

  it("shows the account overview with the about box and its version line", async () => {
    const page = await signed_in_at("/account");
    await page.getByRole("heading", { name: "我的 / 关于" }).waitFor();
    await page.getByText("关于Selvane").click();
    await page.getByText(/网页版 · 正式版/).waitFor();
    assert.equal(await style_of(page.locator(".about-brand > div").first(), "max-width"), "500px");
    await assert_accessible(page, "account overview");
    await photograph(page, `${SHOTS}/account`);
  });
});
