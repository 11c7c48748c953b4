// A user signs in on the real application's sign-in page, reaches the signed-in shell and signs out;
// the login state is kept in the Secret Service while signed in and is gone from it afterwards, also
// when the service does not confirm the sign-out, which the sign-in page then says.

import assert from "node:assert/strict";
import { test } from "node:test";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { loginTarget, storedTargets } from "./support/keyring.js";
import { press, type, waitForElement, waitForHeading, waitForXpath, xpathText } from "./support/page.js";
import { received, serviceOrigin } from "./support/service.js";
import { onSignInPage, signIn, signInHeading } from "./support/sign_in_page.js";

test("signing in on the page keeps the login state in the credential store, and signing out removes it", async () => {
  await onSignInPage(async ({ app, service, secrets }) => {
    const target = loginTarget(serviceOrigin, secrets.deviceId());
    assert.ok(!(await storedTargets(secrets.busAddress)).includes(target), "no login state before signing in");

    await type(app, 'input[name="phone"]', DEMO_ACCOUNT.phone);
    await type(app, 'input[name="password"]', DEMO_ACCOUNT.password);
    await press(app, "登录");
    assert.equal(await waitForElement(app, ".app-shell .user strong"), DEMO_ACCOUNT.name);

    const [login] = received(service, "POST", "/api/login");
    assert.equal(login.status, 200);
    assert.equal(login.body.phone, DEMO_ACCOUNT.phone);
    assert.equal(login.body.deviceId, secrets.deviceId());
    assert.equal(service.state.sessions.size, 1);
    const signedIn = await storedTargets(secrets.busAddress);
    assert.ok(signedIn.includes(target), "the login state is stored");
    // The shell read the account with the session the login state carries.
    const me = received(service, "GET", "/api/me").find((request) => request.status === 200);
    assert.match(me.headers.cookie, /^__Host-corvala_session=[A-Za-z0-9_-]+$/);

    await press(app, "退出登录");
    await waitForHeading(app, signInHeading);
    assert.equal(await app.execute(() => document.querySelector(".app-shell")), null);
    const [logout] = received(service, "POST", "/api/logout");
    assert.equal(logout.status, 200);
    assert.equal(logout.headers.cookie, me.headers.cookie, "the sign-out carried the session");
    assert.equal(service.state.sessions.size, 0);
    assert.deepEqual(
      await storedTargets(secrets.busAddress),
      signedIn.filter((stored) => stored !== target),
      "the login state went, and only it",
    );
  });
});

test("a sign-out the service does not confirm still signs this device out and says so on the sign-in page", async () => {
  const UNCONFIRMED = "已清除此设备的登录状态。网络未能确认服务端退出，请连接网络后重新登录。";
  const warning = `//*[@role='alert'][contains(.,${xpathText(UNCONFIRMED)})]`;
  await onSignInPage(async ({ app, service, secrets }) => {
    const target = loginTarget(serviceOrigin, secrets.deviceId());
    for (const [failure, reply] of [
      ["an error status", { status: 500, body: { error: "服务维护中" } }],
      ["a broken connection", { drop: "before" }],
    ]) {
      await signIn(app);
      const shown = await app.execute((text) => document.body.innerText.includes(text), UNCONFIRMED);
      assert.equal(shown, false, "a fresh sign-in shows no earlier warning");
      service.script({ method: "POST", path: "/api/logout", ...reply });
      await press(app, "退出登录");
      await waitForHeading(app, signInHeading);
      await waitForXpath(app, warning);
      assert.equal(await app.execute(() => document.querySelector(".app-shell")), null);
      assert.ok(
        !(await storedTargets(secrets.busAddress)).includes(target),
        `the login state is gone after ${failure}`,
      );
    }
    assert.equal(received(service, "POST", "/api/logout").length, 2);
  });
});
