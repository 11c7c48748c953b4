// The sign-in page and the signed-in frame in headless Chromium, browser mode:
// the built page is served from web/dist and /api is answered in the page's
// network layer. Screenshots go to web/test-results (not committed).
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const web = fileURLToPath(new URL("../..", import.meta.url));
const dist = join(web, "dist");
const results = join(web, "test-results");
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png" };

let server;
let origin;
let browser;

before(async () => {
  assert.ok(existsSync(join(dist, "index.html")), "run `npm run build` first");
  mkdirSync(results, { recursive: true });
  server = createServer((request, reply) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    let file = join(dist, path);
    if (!file.startsWith(dist) || !existsSync(file) || !extname(file)) file = join(dist, "index.html");
    reply.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    reply.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function page_with_service(viewport, signedIn) {
  const page = await browser.newPage({ viewport });
  await page.route("**/api/**", (route) => {
    const path = new URL(route.request().url()).pathname.replace(/^\/api/, "");
    const json = (body, status = 200) => route.fulfill({ status, contentType: "application/json", body: JSON.stringify(body) });
    if (path === "/status") return json({ authenticated: signedIn, generationMode: "simulation" });
    if (path === "/me") {
      return json({ account: { id: "a1", username: "13800138000", name: "林老师", role: "teacher" }, modules: [], profiles: [] });
    }
    if (path === "/learning" || path === "/ai-consent") return json({});
    return json({ error: "not found" }, 404);
  });
  return page;
}

const style = (page, selector, property) =>
  page.$eval(selector, (element, name) => getComputedStyle(element).getPropertyValue(name), property);

test("sign-in page on a wide window", async () => {
  const page = await page_with_service({ width: 1180, height: 800 }, false);
  await page.goto(origin + "/login");
  await page.getByRole("heading", { name: "登录工作台" }).waitFor();
  await page.screenshot({ path: join(results, "signin-1180x800.png") });
  assert.equal(await style(page, ".login", "display"), "grid");
  assert.equal(await style(page, ".login-art", "display"), "block");
  assert.equal(await style(page, ".login-mobile-brand", "display"), "none");
  assert.equal(await style(page, ".login-panel .button", "background-color"), "rgb(23, 63, 53)");
  assert.equal(await style(page, "html", "background-color"), "rgb(245, 241, 232)");
  assert.equal(await style(page, ".auth-links a", "color"), "rgb(20, 107, 116)");
  assert.equal(await style(page, ".auth-footnote", "color"), "rgb(82, 110, 117)");
  assert.equal(await page.textContent(".auth-footnote"), "当前为本机演练，不调用真实 AI。");
  await page.close();
});

test("sign-in page on a phone", async () => {
  const page = await page_with_service({ width: 375, height: 740 }, false);
  await page.goto(origin + "/login");
  await page.getByRole("heading", { name: "登录工作台" }).waitFor();
  await page.screenshot({ path: join(results, "signin-375x740.png"), fullPage: true });
  assert.equal(await style(page, ".login", "display"), "block");
  assert.equal(await style(page, ".login-art", "display"), "none");
  assert.equal(await style(page, ".login-mobile-brand", "display"), "block");
  assert.equal(await style(page, ".login-panel h1", "font-size"), "28px");
  assert.equal(await style(page, ".auth-links", "display"), "grid");
  await page.close();
});

test("the phone boundary lies between 760 and 761 px", async () => {
  const page = await page_with_service({ width: 760, height: 740 }, true);
  await page.goto(origin + "/home");
  await page.locator(".app-shell").waitFor();
  assert.equal(await style(page, ".app-shell > aside", "height"), "64px");
  assert.equal(await style(page, ".app-shell", "background-color"), "rgb(246, 245, 239)");
  await page.setViewportSize({ width: 761, height: 740 });
  assert.equal(await style(page, ".app-shell > aside", "width"), "188px");
  await page.setViewportSize({ width: 1180, height: 800 });
  assert.equal(await style(page, ".app-shell > aside", "width"), "218px");
  assert.equal(await style(page, ".app-shell > aside", "background-color"), "rgb(251, 250, 246)");
  assert.equal(await style(page, ".main-shell", "margin-left"), "218px");
  await page.screenshot({ path: join(results, "signed-in-shell-1180x800.png") });
  await page.close();
});
