// The real application under a virtual display: its window, the embedded page served from the private
// origin with its policy, the bridge, navigation refusals, a clean exit and a failed start.

import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { appOrigin, runApp, webDist, withApp } from "./support/app.js";
import { askToLeave } from "./support/navigation.js";

const startFailureText = "安装版启动失败，请核对本机配置";

const shell = () => readFileSync(path.join(webDist, "index.html"), "utf8");

// A file the page shell loads (its module script, its stylesheet), as the shell names it. Lazily
// loaded chunks sit beside it in the same folder.
function shellFile(pattern) {
  const address = pattern.exec(shell())?.[1];
  assert.ok(address, `the page shell names a file matching ${pattern}`);
  assert.ok(existsSync(path.join(webDist, address)), `the web build holds ${address}`);
  return address;
}
const entryScript = () => shellFile(/<script type="module" crossorigin src="([^"]+)">/);
const entryStylesheet = () => shellFile(/<link rel="stylesheet" crossorigin href="([^"]+)">/);

test("the built page shell is exactly the fixed form", () => {
  const script = entryScript();
  const stylesheet = entryStylesheet();
  assert.match(script, /^\/assets\/index-[A-Za-z0-9_-]{8}\.js$/);
  assert.match(stylesheet, /^\/assets\/index-[A-Za-z0-9_-]{8}\.css$/);
  const expected =
    '<!DOCTYPE html><html lang="zh-CN"><head><meta charset="UTF-8">' +
    '<meta name="viewport" content="width=device-width,initial-scale=1.0">' +
    '<link rel="icon" type="image/png" href="/brand/selvane-c.png"><title>Selvane</title>' +
    `  <script type="module" crossorigin src="${script}"></script>\n` +
    `  <link rel="stylesheet" crossorigin href="${stylesheet}">\n` +
    '</head><body><div id="root"></div></body></html>';
  assert.equal(shell(), expected);
});

test("the application serves its page, enforces the policy, refuses to leave and exits cleanly", async () => {
  // The policy admits the script the page shell loads by its hash.
  const bundle = readFileSync(path.join(webDist, entryScript()));
  const bundleHash = `'sha256-${createHash("sha256").update(bundle).digest("base64")}'`;

  const { exitCode } = await withApp(async (app) => {
    await app.waitForPage();
    assert.equal(await app.call(app.driver.getCurrentUrl(), "the address"), `${appOrigin}/index.html`);

    const page = await app.execute(() => ({
      title: document.title,
      size: [window.innerWidth, window.innerHeight],
      stylesheetRules: [...document.styleSheets].reduce((count, sheet) => count + sheet.cssRules.length, 0),
      script: document.querySelector("script[type=module]")?.getAttribute("src"),
      mounted: document.getElementById("root").childElementCount > 0,
    }));
    assert.equal(page.title, "Selvane");
    assert.deepEqual(page.size, [1180, 800]);
    assert.ok(page.stylesheetRules > 0, "the stylesheet loaded");
    assert.equal(page.script, entryScript());
    assert.ok(page.mounted, "the script bundle ran and mounted the interface");

    // An inline script is refused; the violation report carries the policy that was sent.
    const violation = await app.executeAsync((done) => {
      document.addEventListener("securitypolicyviolation", (event) =>
        done({ policy: event.originalPolicy, directive: event.effectiveDirective, ran: window.inlineRan === true }),
      );
      const script = document.createElement("script");
      script.textContent = "window.inlineRan = true;";
      document.body.append(script);
    });
    assert.equal(violation.ran, false);
    assert.match(violation.directive, /^script-src/);
    const directives = Object.fromEntries(
      violation.policy.split(";").map((part) => {
        const [name, ...sources] = part.trim().split(" ");
        return [name, sources.join(" ")];
      }),
    );
    assert.deepEqual(directives, {
      "default-src": "'self'",
      "script-src": `'self' ${bundleHash}`,
      "style-src": "'self' 'unsafe-inline'",
      "img-src": "'self' data:",
      "connect-src": "ipc: http://ipc.localhost",
      "object-src": "'none'",
      "frame-src": "'none'",
      "base-uri": "'none'",
    });

    // The brand image comes from the origin as a PNG.
    const icon = await app.executeAsync((done) => {
      const image = new Image();
      image.onload = () => done([image.naturalWidth, image.naturalHeight]);
      image.onerror = () => done(null);
      image.src = "/brand/selvane-c.png";
    });
    assert.deepEqual(icon, [512, 512]);

    // The bridge is in place before the page's own script and rejects with an Error carrying the text.
    const answer = await app.invoke("native_no_such_command", {});
    assert.equal(answer.isError, true);
    assert.match(answer.error, /native_no_such_command/);

    // Leaving the origin is refused: other schemes (a dropped file navigates to file:), new windows.
    // The page stays, never begins to unload, and its bridge still answers.
    const { ok: version } = await app.invoke("native_app_version");
    for (const address of ["https://example.org/", "file:///etc/hostname", "about:blank"]) {
      const outcome = await askToLeave(app, address);
      assert.deepEqual(outcome, { href: `${appOrigin}/index.html`, unloading: false, version }, address);
    }
    const opened = await app.execute(() => window.open(`${location.origin}/index.html`, "_blank") !== null);
    assert.equal(opened, false);
    assert.equal((await app.call(app.driver.getAllWindowHandles(), "the windows")).length, 1);

    // A route of the interface loads the shell.
    await app.call(app.driver.get(`${appOrigin}/prompt-r1/workflows/x`), "opening a route");
    await app.waitForPage();
    assert.equal(await app.execute(() => document.title), "Selvane");
  });
  assert.equal(exitCode, 0);
});

test("a failed start exits with 101 and says why on standard error", async () => {
  const forced = await runApp({ env: { CORVALA_TEST_FAIL_STARTUP: "1" } });
  assert.equal(forced.code, 101);
  assert.ok(forced.stderr.startsWith(`${startFailureText}: `), forced.stderr);

  const withoutDisplay = await runApp({ env: { DISPLAY: "", WAYLAND_DISPLAY: "" } });
  assert.equal(withoutDisplay.code, 101);
  assert.ok(withoutDisplay.stderr.startsWith(`${startFailureText}: `), withoutDisplay.stderr);
});
