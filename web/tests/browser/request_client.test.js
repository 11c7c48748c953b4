import assert from "node:assert/strict";
import { beforeEach, describe, it } from "node:test";
import { harness_suite } from "./support.js";

describe("the request client in Chromium against the fake service", () => {
  const suite = harness_suite();
  let page;
  let context;

  const call = (path, body, timeout) =>
    page.evaluate(
      ([p, b, t]) => window.corvala_harness.request(p, b ?? undefined, t ?? undefined),
      [path, body, timeout],
    );

  beforeEach(async () => {
    await context?.close();
    suite.service.reset();
    ({ page, context } = await suite.open());
  });

  it("carries a request to the service and brings its reply back; start-up does nothing", async () => {
    assert.deepEqual(await page.evaluate(() => window.corvala_harness.start_bridge()), { value: undefined });
    const { value } = await call("/status");
    assert.equal(value.authenticated, false);
    assert.equal(suite.service.requests.length, 1);
    assert.equal(suite.service.requests[0].method, "GET");
    assert.equal(suite.service.requests[0].path, "/api/status");
  });

  it("signs in with the review device and keeps the session cookie for later calls", async () => {
    const device = (await page.evaluate(() => window.corvala_harness.login_device())).value;
    assert.equal(device.platform, "windows");
    const { value } = await call("/login", { phone: "13800000000", password: "secret1", ...device });
    assert.equal(value.account.username, "13800000000");
    assert.deepEqual(suite.service.requests[0].body, { phone: "13800000000", password: "secret1", ...device });
    assert.equal(suite.service.requests[0].headers["content-type"], "application/json");
    assert.equal((await call("/status")).value.authenticated, true);
    assert.match(suite.service.requests[1].headers.cookie, /^__Host-corvala_session=[A-Za-z0-9_-]{43}$/);
    assert.equal((await call("/me")).value.account.name, "演示门店");
    assert.deepEqual((await call("/logout", {})).value, { ok: true });
    assert.equal((await call("/status")).value.authenticated, false);
  });

  it("reports a refusal with the service's text and code", async () => {
    const { error } = await call("/login", {
      phone: "13800000000",
      password: "wrong!",
      deviceId: "d",
      platform: "windows",
    });
    assert.deepEqual(
      {
        message: error.message,
        status: error.status,
        code: error.code,
        retryable: error.retryable,
        outcomeUnknown: error.outcomeUnknown,
      },
      {
        message: "手机号或密码不正确。",
        status: 401,
        code: "INVALID_CREDENTIALS",
        retryable: false,
        outcomeUnknown: false,
      },
    );
  });

  it("a POST whose reply is lost is reported as unknown, and the same request id finds the first outcome", async () => {
    const body = {
      phone: "13800000001",
      purpose: "register",
      requestId: "5c0a5d1e-3a39-4c55-8e0b-1f9d7f0e2a61",
      deviceId: "d",
      platform: "windows",
    };
    suite.service.script({ method: "POST", path: "/api/sms/challenges", drop: "after" });
    const { error } = await call("/sms/challenges", body);
    assert.equal(error.outcomeUnknown, true);
    assert.equal(error.retryable, false);
    assert.equal(error.message, "暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。");
    const { value } = await call("/sms/challenges", body);
    assert.equal(value.maskedPhone, "138****0001");
    assert.equal(suite.service.state.sms_sent.length, 1, "the repeated request sent no second code");
  });

  it("a read that outlasts its time limit is abandoned as retryable", async () => {
    // The reply is held until the client has given up on it.
    let release;
    suite.service.script({ method: "GET", path: "/api/me", until: new Promise((resolve) => (release = resolve)) });
    const { error } = await call("/me", undefined, 300);
    release();
    assert.equal(error.message, "读取等待时间过长，请检查网络后重新加载。");
    assert.equal(error.retryable, true);
    assert.equal(error.outcomeUnknown, false);
  });

  it("service Markdown with HTML runs nothing and shows the HTML as text", async () => {
    const errors = [];
    page.on("dialog", (dialog) => {
      errors.push(dialog.message());
      dialog.dismiss();
    });
    await page.evaluate(() =>
      window.corvala_harness.render_markdown(
        '<img src=x onerror="window.ran=1"> **粗体** <script>window.ran=2</script>\n\n<iframe src="javascript:alert(1)"></iframe>',
      ),
    );
    await page.waitForSelector(".markdown strong");
    // No element that could run anything was made, so nothing ran or will.
    assert.equal(await page.locator(".markdown img, .markdown script, .markdown iframe").count(), 0);
    assert.equal(await page.evaluate(() => window.ran), undefined);
    assert.match(await page.locator(".markdown").innerText(), /<img src=x onerror="window.ran=1">/);
    assert.deepEqual(errors, []);
  });
});
