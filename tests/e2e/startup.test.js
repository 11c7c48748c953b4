// Start-up of the real application against the fake service over TLS: the page reads the lifecycle
// state and the device identity through the native commands before it chooses its first screen,
// and its status query leaves the machine through the request command.

import assert from "node:assert/strict";
import { test } from "node:test";
import { withApp } from "./support/app.js";
import { startBus } from "./support/keyring.js";
import { headings, press, type, waitForElement, waitForHeading } from "./support/page.js";
import { received, serviceOrigin, startService } from "./support/service.js";
import { onSignInPage } from "./support/sign_in_page.js";

const startupErrorHeading = "暂时无法启动Selvane";
const storageUnavailableText = "系统安全存储尚未完成，请解锁设备后重试；本次未发送操作。";

test("with a Secret Service the page starts on the sign-in screen and its status query reaches the service over TLS", async () => {
  await onSignInPage(async ({ app, service, secrets }) => {
    assert.ok(!(await headings(app)).includes(startupErrorHeading));

    // The page's own status query arrived over TLS (the service listens for nothing else) for the
    // service host, with the service's origin and without a cookie or a body.
    const status = await service.wait_for_request(
      (request) => request.method === "GET" && request.pathname === "/api/status",
    );
    assert.equal(status.path, "/api/status");
    assert.equal(status.headers.host, new URL(serviceOrigin).host);
    assert.equal(status.headers.origin, serviceOrigin);
    assert.equal(status.headers.cookie, undefined);
    assert.equal(status.body, undefined);

    // The page holds the device identity that start-up read: a sign-in from the page is sent
    // (without one it would stop on the page), refused by the service, and shown.
    await type(app, 'input[name="phone"]', "13800000000");
    await type(app, 'input[name="password"]', "not-the-password");
    await press(app, "登录");
    const login = await service.wait_for_request((request) => request.pathname === "/api/login");
    assert.equal(login.body.platform, "windows");
    assert.equal(login.body.deviceId, secrets.deviceId());
    const alert = await waitForElement(app, ".login-panel [role=alert]");
    assert.equal(alert, "手机号或密码不正确。");
  });
});

test("without a Secret Service the lifecycle state cannot be read: the start-up error screen says so and nothing is sent", async () => {
  const service = await startService();
  const bus = await startBus();
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await waitForHeading(app, startupErrorHeading);
        // The text is the lifecycle command's own answer, passed through by the page's start-up.
        const state = await app.invoke("native_lifecycle_state");
        assert.equal(state.ok.status, 503);
        assert.equal(JSON.parse(Buffer.from(state.ok.bytes).toString("utf8")).error, storageUnavailableText);
        assert.equal(
          await app.execute(() => document.querySelector("[role=alert] p")?.innerText),
          storageUnavailableText,
        );
        assert.deepEqual(received(service, "GET", "/api/status"), []);
      },
      { env: { DBUS_SESSION_BUS_ADDRESS: bus.address } },
    );
    assert.equal(exitCode, 0);
    assert.deepEqual(service.requests, []);
  } finally {
    bus.stop();
    await service.close();
  }
});
