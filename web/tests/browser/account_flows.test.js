// The built page in Chromium against the fake service in browser mode: password reset and
// registration by SMS, and the signed-in page meeting the service's refusal for missing consent.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { built_page_suite, DEMO, path_of, sign_in, UUID } from "./support.js";

describe("the SMS account flows and the consent refusal against the fake service", () => {
  const suite = built_page_suite();
  const { open, sent } = suite;

  it("a password reset by SMS confirms the sign-out and leads to a sign-in with the new password", async () => {
    const page = await open("/login-help");
    await page.getByRole("heading", { name: "找回登录密码" }).waitFor();
    await page.getByLabel("找回手机号").fill(DEMO.phone);
    await page.getByRole("button", { name: "发送验证码" }).click();
    await page.getByText("验证码已提交发送，请查收。").waitFor();
    const [sms] = suite.service.state.sms_sent;
    assert.equal(sms.purpose, "recover");
    await page.getByLabel("短信验证码").fill(sms.code);
    await page.getByLabel("新密码", { exact: true }).fill("brandnew2");
    await page.getByLabel("确认新密码", { exact: true }).fill("brandnew2");
    const status_reads = sent("GET", "/api/status").length;
    await page.getByRole("button", { name: "确认重置密码" }).click();
    await page.getByText("新密码已设置，原登录状态已清理，请重新登录。").waitFor();
    assert.ok(sent("GET", "/api/status").length > status_reads, "the sign-out was confirmed with the service");
    const [reset] = sent("POST", "/api/sms/password/reset");
    assert.deepEqual(Object.keys(reset.body).sort(), [
      "challengeId",
      "code",
      "deviceId",
      "password",
      "platform",
      "requestId",
    ]);

    await page.getByRole("button", { name: "返回登录" }).click();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    assert.equal(path_of(page), "/login");
    await sign_in(page, { password: "brandnew2" });
    await page.locator(".app-shell").waitFor();
    assert.equal(path_of(page), "/home");
  });

  it("a registration whose reply is lost is replayed with the same request identifier", async () => {
    const phone = "13900000001";
    const page = await open("/register");
    await page.getByRole("heading", { name: "注册新账号" }).waitFor();
    await page.getByText("AI 使用与数据说明", { exact: true }).waitFor();

    await page.getByLabel("注册手机号").fill(phone);
    await page.getByRole("button", { name: "发送验证码" }).click();
    await page.getByText("验证码已提交发送至 139****0001。").waitFor();
    const [sms] = suite.service.state.sms_sent;
    assert.equal(sms.phone, phone);
    assert.match(await page.getByRole("button", { name: /秒后可重新申请$/ }).innerText(), /^(60|59)秒后可重新申请$/);

    await page.getByLabel("注册验证码").fill(sms.code);
    await page.getByLabel("设置密码", { exact: true }).fill("newpass1");
    await page.getByLabel("确认密码", { exact: true }).fill("newpass1");
    await page.getByLabel("我已阅读并确认账号与资料使用说明").check();
    await page.getByLabel(/同意 AI 使用与数据说明/).check();

    suite.service.script({ method: "POST", path: "/api/sms/register", drop: "after" });
    await page.getByRole("button", { name: "注册账号" }).click();
    await page.getByText("结果待确认，请保留当前页面并核对原请求。").waitFor();
    assert.equal(
      await page.getByRole("alert").innerText(),
      "暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。",
    );
    // The service did register the number: only the reply was lost.
    const registered = () => [...suite.service.state.accounts.values()].filter((account) => account.phone === phone);
    assert.equal(registered().length, 1);
    // The form is locked and the page cannot be left until the request is checked.
    const leaving_asks = () =>
      page.evaluate(() => !window.dispatchEvent(new Event("beforeunload", { cancelable: true })));
    assert.equal(await page.getByLabel("注册手机号").isDisabled(), true);
    await page.getByRole("link", { name: "← 返回登录" }).click();
    assert.equal(path_of(page), "/register");
    assert.equal(await leaving_asks(), true, "closing or reloading asks first");

    await page.getByRole("button", { name: "核对原请求" }).click();
    await page.getByText("手机号已验证，请用刚设置的密码登录。").waitFor();
    assert.equal(path_of(page), "/login");
    assert.equal(await page.getByLabel("登录手机号").inputValue(), phone);
    assert.equal(await leaving_asks(), false);

    const attempts = sent("POST", "/api/sms/register");
    assert.equal(attempts.length, 2);
    assert.deepEqual(attempts[1].body, attempts[0].body, "the replay sent the identical body");
    assert.match(attempts[0].body.requestId, UUID);
    assert.notEqual(attempts[0].body.requestId, sent("POST", "/api/sms/challenges")[0].body.requestId);
    assert.deepEqual(attempts[0].body.aiConsent, { accepted: true, version: "2024-11" });
    assert.equal(attempts[0].body.password, "newpass1");
    assert.equal(registered().length, 1, "the replay created no second account");

    // The password set by the lost request works; a new account starts on its business profile.
    await sign_in(page, { phone, password: "newpass1" });
    // The onboarding frame shows while the profile loads; once loaded the route follows.
    await page.waitForURL((url) => url.pathname === "/business-profile");
    await page.locator(".business-profile-onboarding").waitFor();
  });

  it("the service's refusal for missing AI consent takes the signed-in page to the AI consent page", async () => {
    const page = await open("/");
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    suite.service.script({
      method: "GET",
      path: "/api/tasks",
      status: 403,
      body: { error: "请先阅读并明确同意当前 AI 使用说明。", code: "AI_CONSENT_REQUIRED" },
    });
    await page.getByText("请先阅读当前 AI 使用说明；已有资料与成果仍可使用。").waitFor();
    assert.equal(path_of(page), "/account/security/ai");
  });
});
