// The built page in Chromium against the fake service in browser mode: sign-in, the session
// ending while the page polls, and sign-out, also with unsent conversation text.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { ACCEPTED_CONSENT, built_page_suite, DEMO, DESKTOP, go, path_of, sign_in, UUID } from "./support.js";

describe("the signed-out and signed-in page against the fake service", () => {
  const suite = built_page_suite();
  const { open, sent } = suite;

  for (const [typed, reload] of [
    [DEMO.phone, true],
    ["  +86" + DEMO.phone + " ", false],
  ]) {
    it(`signing in with the valid phone ${JSON.stringify(typed)} lands on the home route`, async () => {
      const page = await open("/");
      await page.getByRole("heading", { name: "登录工作台" }).waitFor();
      await sign_in(page, { phone: typed });
      await page.locator(".app-shell").waitFor();
      assert.equal(path_of(page), "/home");
      assert.equal(await page.locator(".app-shell .user strong").innerText(), "演示门店");

      const [login] = sent("POST", "/api/login");
      assert.deepEqual(Object.keys(login.body), ["phone", "password", "platform", "deviceId"]);
      assert.equal(login.body.phone, typed.trim());
      assert.equal(login.body.password, DEMO.password);
      assert.equal(login.body.platform, "windows");
      assert.match(login.body.deviceId, UUID);
      const stored = await page.evaluate(() => localStorage.getItem("corvala-review-device"));
      assert.equal(login.body.deviceId, stored, "the browser's review device identifies the sign-in");
      assert.ok(sent("GET", "/api/me").length >= 1, "the account was read after sign-in");

      if (reload) {
        // The session outlives a reload: the page finds it through /status without a new sign-in.
        await page.reload();
        await page.locator(".app-shell").waitFor();
        assert.equal(path_of(page), "/home");
        assert.equal(sent("POST", "/api/login").length, 1);
      }
    });
  }

  it("an invalid phone is refused on the page and sends nothing", async () => {
    const page = await open("/login");
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    for (const typed of ["12800000000", "1380000000", "+8513800000000"]) {
      await sign_in(page, { phone: typed });
      await page.getByRole("alert").filter({ hasText: "请填写正确的手机号。" }).waitFor();
      assert.equal(await page.getByRole("button", { name: "登录", exact: true }).isEnabled(), true);
    }
    // A valid number with a wrong password does go out: the refusals above were the page's own.
    await sign_in(page, { password: "wrong-password" });
    await page.getByRole("alert").filter({ hasText: "手机号或密码不正确。" }).waitFor();
    assert.deepEqual(
      sent("POST", "/api/login").map((request) => request.body.phone),
      [DEMO.phone],
    );
    assert.equal(path_of(page), "/login");
  });

  it("a 401 during polling drops the account and lands on the sign-in page", async () => {
    const page = await open("/");
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    const before_expiry = suite.service.requests.length;
    // The service ends the session on its side; the page only learns it from its next poll.
    suite.service.state.sessions.clear();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    assert.equal(path_of(page), "/login");
    const refused = suite.service.requests.slice(before_expiry).filter((request) => request.status === 401);
    assert.ok(refused.length >= 1, "a polled read was answered 401");
    assert.ok(
      refused.every((request) => request.method === "GET"),
      "only reads were refused",
    );
    assert.equal(await page.getByText("演示门店").count(), 0, "nothing of the account is left on the page");
    assert.equal(await page.locator(".connection-error").count(), 0);

    // The same page signs in again from here.
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    assert.equal(path_of(page), "/home");
  });

  it("a late account reply never replaces a newer one", async () => {
    const page = await open("/");
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    const { service } = suite;
    const account = [...service.state.accounts.values()].find((candidate) => candidate.phone === DEMO.phone);
    const older = { account: { id: account.id, username: account.username, name: "旧名字", role: "member" } };
    // The next poll's reply is held back until the account, renamed meanwhile, has been polled
    // again and shown.
    const scripted_at = Date.now();
    let release;
    const shown = new Promise((resolve) => (release = resolve));
    service.script({ method: "GET", path: "/api/me", status: 200, body: older, until: shown });
    const account_reply = (holds) =>
      page.waitForResponse(
        async (response) => new URL(response.url()).pathname === "/api/me" && holds(await response.text()),
      );
    const held_reply = account_reply((text) => text.includes("旧名字"));
    await service.wait_for_request((request) => request.pathname === "/api/me" && request.time >= scripted_at);
    account.name = "新名字";
    await page.locator(".app-shell .user strong").filter({ hasText: "新名字" }).waitFor();
    release();
    // The held reply comes after the newer one. The page has read it once it has read the reply
    // to a poll that came later still.
    await (await held_reply).finished();
    await (await account_reply(() => true)).finished();
    assert.equal(await page.locator(".app-shell .user strong").innerText(), "新名字");
  });

  it("signing out ends the session on the service and lands on the sign-in page, also after a reload", async () => {
    const page = await open("/");
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    await page.getByRole("button", { name: "退出登录" }).click();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    assert.equal(path_of(page), "/login");
    assert.deepEqual(
      sent("POST", "/api/logout").map((request) => request.body),
      [{}],
    );
    assert.equal(suite.service.state.sessions.size, 0);
    const account_reads = sent("GET", "/api/me").length;
    const status_reads = sent("GET", "/api/status").length;
    await page.reload();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    assert.equal(sent("GET", "/api/status").length, status_reads + 1);
    assert.equal(sent("GET", "/api/me").length, account_reads, "the reloaded page read no account");
  });

  it("a sign-out the native core could not confirm with the service says so on the sign-in page", async () => {
    const UNCONFIRMED = "已清除此设备的登录状态。网络未能确认服务端退出，请连接网络后重新登录。";
    const page = await open("/");
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    // What the native core answers once it has forgotten this device's login state but heard no
    // confirmation from the service.
    suite.service.script({ method: "POST", path: "/api/logout", status: 401, body: { error: UNCONFIRMED } });
    await page.getByRole("button", { name: "退出登录" }).click();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    await page.getByRole("alert").filter({ hasText: UNCONFIRMED }).waitFor();
    assert.equal(path_of(page), "/login");
    assert.equal(await page.locator(".connection-error").count(), 0, "it is no connection failure of the page");

    // The next sign-in starts without it.
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    assert.equal(await page.getByText(UNCONFIRMED).count(), 0);
  });

  describe("with unsent conversation text", () => {
    const TEXT = "还没发出去的需求";
    const composer = (page) => page.getByRole("textbox", { name: "描述你的任务" });

    async function member_with_unsent_text() {
      await suite.set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT });
      const page = await suite.signed_in({ viewport: DESKTOP });
      await go(page, "/conversations/");
      await composer(page).fill(TEXT);
      await page.getByRole("button", { name: "退出登录" }).click();
      await page.getByText("首页或历史会话中有尚未发送的文字。").waitFor();
      return page;
    }

    async function composer_after_sign_in(page) {
      await go(page, "/conversations/");
      await page.getByRole("heading", { name: "今天想做什么？" }).waitFor();
      return composer(page).inputValue();
    }

    it("a sign-out that fails after the member agreed to leave the text keeps it, also once the session ends", async () => {
      const page = await member_with_unsent_text();
      suite.service.script({ method: "POST", path: "/api/logout", status: 500, body: { error: "退出暂未完成" } });
      await page.getByRole("button", { name: "继续退出登录" }).click();
      await page.getByRole("alert").filter({ hasText: "退出暂未完成" }).waitFor();
      assert.equal(await page.locator(".app-shell").count(), 1, "the member is still signed in");

      // The service ends the session later; the page learns it from its next poll.
      suite.service.state.sessions.clear();
      await page.getByRole("heading", { name: "登录工作台" }).waitFor();
      await sign_in(page);
      await page.locator(".app-shell").waitFor();
      assert.equal(await composer_after_sign_in(page), TEXT);
    });

    it("a session lost while the sign-out asks about the text shows the lost-session screen", async () => {
      const page = await member_with_unsent_text();
      await page.evaluate(() => window.dispatchEvent(new Event("selvane-native-session-cleared")));
      await page.getByRole("heading", { name: "登录状态已失效" }).waitFor();
      assert.deepEqual(sent("POST", "/api/logout"), []);

      // The service still knows the session: the re-check opens a fresh workspace, text kept.
      await page.getByRole("button", { name: "重新核对登录状态" }).click();
      await page.locator(".app-shell").waitFor();
      assert.equal(await composer_after_sign_in(page), TEXT);
    });
  });
});
