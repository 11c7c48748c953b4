// Shared set-up of the browser tests: the built page, the harness page built from the same
// sources, headless Chromium and the fake service in HTTP mode.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach } from "node:test";
import { chromium } from "playwright-core";
import { build, loadConfigFromFile } from "vite";
import { AI_NOTICE } from "../../../tests/service/contract.js";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";
import { start_fake_service } from "../../../tests/service/server.js";

export const web_root = fileURLToPath(new URL("../../", import.meta.url));
// The page the application embeds when the build names it, else what `npm run build` made here.
export const page_dist = process.env.CORVALA_WEB_DIST ?? join(web_root, "dist");

const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

// The tests run against the page that `npm run build` made; they say so when it is missing.
export function require_built_page() {
  if (!existsSync(join(page_dist, "index.html"))) {
    throw new Error(`${page_dist} is missing: run \`npm run build\` in web/ first`);
  }
  return page_dist;
}

export async function build_harness() {
  const out_dir = mkdtempSync(join(tmpdir(), "corvala-harness-"));
  // The harness's Markdown is read by the page's own worker, built as the page builds it.
  const page_config = await loadConfigFromFile(
    { command: "build", mode: "production" },
    fileURLToPath(new URL("../../vite.config.ts", import.meta.url)),
  );
  await build({
    configFile: false,
    logLevel: "error",
    root: fileURLToPath(new URL("./harness/", import.meta.url)),
    build: { outDir: out_dir, emptyOutDir: true },
    worker: page_config.config.worker,
  });
  return { dir: out_dir, remove: () => rmSync(out_dir, { recursive: true, force: true }) };
}

// `args`: more of Chromium's switches (smooth scrolling, say).
export async function launch_browser(args = []) {
  return chromium.launch({ executablePath: "/usr/bin/chromium", args: [...CHROMIUM_ARGS, ...args] });
}

export async function serve(dist) {
  return start_fake_service({ protocol: "http", dist });
}

export const DESKTOP = Object.freeze({ width: 1180, height: 800 });
export const PHONE = Object.freeze({ width: 375, height: 740 });

const AXE_SOURCE = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

// The WCAG 2 A and AA rules alone, for `assert_accessible`'s `only`.
export const WCAG_2 = Object.freeze(["wcag2a", "wcag2aa"]);

// No serious or critical axe-core finding on the page. Colour contrast is left out: the
// stylesheet's own values fix it. `allow(id, target)` names a finding a test knowingly accepts;
// `only` runs just the rules of those tags.
export async function assert_accessible(page, name, { allow = () => false, only } = {}) {
  await page.addScriptTag({ path: AXE_SOURCE });
  const violations = await page.evaluate(async (run_only) => {
    const result = await window.axe.run(document, {
      ...(run_only ? { runOnly: run_only } : {}),
      rules: { "color-contrast": { enabled: false } },
    });
    return result.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      targets: violation.nodes.map((node) => node.target.join(" ")),
    }));
  }, only ?? null);
  const findings = violations
    .filter((violation) => violation.impact === "serious" || violation.impact === "critical")
    .map(({ id, targets }) => ({ id, targets: targets.filter((target) => !allow(id, target)) }))
    .filter(({ targets }) => targets.length > 0)
    .map(({ id, targets }) => `${id}: ${targets.join(", ")}`);
  assert.deepEqual(findings, [], `${name} has no serious or critical accessibility finding`);
}

// Whole-page pictures at the desktop and the phone size (`<prefix>-1180x800.png`,
// `<prefix>-375x740.png`); the page is left at the desktop size.
export async function photograph(page, prefix) {
  await page.setViewportSize(DESKTOP);
  await page.screenshot({ path: `${prefix}-1180x800.png`, fullPage: true });
  await page.setViewportSize(PHONE);
  await page.screenshot({ path: `${prefix}-375x740.png`, fullPage: true });
  await page.setViewportSize(DESKTOP);
}

// One computed style property of the element a locator names (of its pseudo-element when given).
// A list that reads itself again may replace the element between finding and reading it; a replaced
// element has no computed style, so it is found again.
export const style_of = async (locator, property, pseudo = null) => {
  for (let attempt = 1; ; attempt += 1) {
    const value = await locator.evaluate(
      (element, [name, part]) => (element.isConnected ? getComputedStyle(element, part).getPropertyValue(name) : null),
      [property, pseudo],
    );
    if (value !== null || attempt === 10) return value ?? "";
  }
};

export const DEMO = Object.freeze({ phone: "13800000000", password: "secret1" });

/** The AI consent of an account that accepted the fake service's current notice. */
export const ACCEPTED_CONSENT = { state: "accepted", acceptedVersion: AI_NOTICE.version };

// The spoken-script tool as the service lists it to a member who may use it.
export const SCRIPT_TOOL = Object.freeze({
  id: "P08",
  name: "60秒口播脚本",
  description: "把选定的视频话题写成一份适合对着镜头说的60秒文字稿，附发布配文和话题。",
  points: 20,
  allowed: true,
  enabled: true,
  generation: { available: true },
  fields: [
    { name: "topic", label: "视频主题", type: "textarea", required: true },
    { name: "platform", label: "发布平台", type: "select", options: ["抖音"] },
  ],
});
// The spoken-script tool's result text as a completed task keeps it.
export const SCRIPT_RESULT = "# 60秒口播脚本\n\n## 开头\n今天教你挑花。\n\n## 正文\n先看花茎，再看花瓣。";

/** A member's task of the spoken-script tool as the fake service keeps it: completed an hour ago
 *  unless `fields` say otherwise. */
export function script_task(fields = {}) {
  return {
    module_id: "P08",
    kind: "tool",
    status: "completed",
    created: Date.now() - 3_600_000,
    input: { topic: "挑花" },
    generation_origin: { mode: "model" },
    result: SCRIPT_RESULT,
    ...fields,
  };
}

export const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

// A new page that fails the test on any script error. The browser's own lines about replies that
// were refused or broke off are network noise the tests provoke, not script errors.
export async function open_page(browser, url, context_options = {}) {
  const context = await browser.newContext(context_options);
  // Every wait ends on its event; the limit only stops a hung test, so a busy machine never meets it.
  context.setDefaultTimeout(HANG_LIMIT_MS);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("console", (message) => {
    if (message.type() === "error" && !message.text().startsWith("Failed to load resource")) {
      errors.push(new Error(message.text()));
    }
  });
  await page.goto(url);
  return { page, context, errors };
}

// Fills in and submits the sign-in form of the page.
export async function sign_in(page, { phone = DEMO.phone, password = DEMO.password } = {}) {
  await page.getByLabel("登录手机号").fill(phone);
  await page.getByLabel("密码", { exact: true }).fill(password);
  await page.getByRole("button", { name: "登录", exact: true }).click();
}

export const path_of = (page) => new URL(page.url()).pathname;

// Stops the clock installed with `page.clock.install()` where it stands and waits until the
// service has answered every request the page sent to it. From then on the page sends only what the
// test's own actions cause, until the test moves the clock.
export async function pause_page_clock(page) {
  // The clock runs on between reading it and stopping it. A stop it has passed meanwhile is refused,
  // the clock standing still from then on, so a second reading is where it stands.
  for (;;) {
    try {
      await page.clock.pauseAt(await page.evaluate(() => Date.now()));
      break;
    } catch (error) {
      if (!error.message.includes("Cannot fast-forward to the past")) throw error;
    }
  }
  await page_requests_answered(page);
}

// Waits until the service has answered every request the page has sent to it so far.
export async function page_requests_answered(page) {
  const sent = (await page.requests()).filter((request) => new URL(request.url()).pathname.startsWith("/api/"));
  await Promise.all(sent.map((request) => request.response()));
}

// In-page navigation through the history API, as the shell's own links do.
export async function go(page, path) {
  await page.evaluate((to) => {
    history.pushState(null, "", to);
    dispatchEvent(new PopStateEvent("popstate"));
  }, path);
}

// Inside a describe block: a fresh fake service serving the folder that `folder` makes (and may
// `remove` afterwards) and one browser, both for the whole block.
function served_suite(folder, browser_args = []) {
  const suite = { browser: undefined, service: undefined };
  let served;
  before(async () => {
    served = await folder();
    suite.service = await serve(served.dir);
    suite.browser = await launch_browser(browser_args);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.service?.close();
    served?.remove?.();
  });
  return suite;
}

// Inside a describe block: the harness page, built for the block, served as by `served_suite`;
// `open` opens it in a new context and waits until the harness is ready. Every page a test opened
// ran without script errors.
export function harness_suite() {
  const suite = served_suite(build_harness);
  let pages = [];
  suite.open = async () => {
    const opened = await open_page(suite.browser, suite.service.origin + "/");
    pages.push(opened);
    await opened.page.waitForSelector("body[data-harness=ready]", { state: "attached" });
    return opened;
  };
  afterEach(() => {
    const errors = pages.flatMap((opened) => opened.errors);
    pages = [];
    assert.deepEqual(errors, [], "the page ran without script errors");
  });
  return suite;
}

// Inside a describe block: the built page served as by `served_suite`, a fresh service state and
// browser context per test, and no script errors allowed. `browser_args`: as `launch_browser`'s.
export function built_page_suite(browser_args = []) {
  const suite = Object.assign(
    served_suite(async () => ({ dir: require_built_page() }), browser_args),
    {
      opened: undefined,
      async open(path = "/", context_options = {}) {
        suite.opened = await open_page(suite.browser, suite.service.origin + path, context_options);
        return suite.opened.page;
      },
      // The demo account signed in from the sign-in page, the shell shown.
      async signed_in(context_options = {}) {
        const page = await suite.open("/login", context_options);
        await sign_in(page);
        await page.locator(".app-shell").waitFor();
        return page;
      },
      // Sets fields of the demo account (or of the account of `phone`) through the service's
      // control endpoint; gives that account's id.
      async set_account(fields, phone) {
        const reply = await fetch(suite.service.origin + "/__fake/account", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ ...(phone ? { phone } : {}), fields }),
        });
        assert.equal(reply.status, 200);
        return (await reply.json()).id;
      },
      // The requests that reached the service, by method and path.
      sent: (method, pathname) =>
        suite.service.requests.filter((request) => request.method === method && request.pathname === pathname),
      // The same once `count` of them (1 unless given) have reached it, or been answered with
      // `answered`: what a test reads right after the action that sends them.
      received: (method, pathname, options) => suite.service.received(method, pathname, options),
    },
  );
  beforeEach(() => suite.service.reset());
  afterEach(async () => {
    const errors = suite.opened?.errors ?? [];
    await suite.opened?.context.close();
    suite.opened = undefined;
    assert.deepEqual(errors, [], "the page ran without script errors");
  });
  return suite;
}
