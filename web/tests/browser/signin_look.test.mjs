// The look of the sign-in page and the signed-in frame in headless Chromium, browser mode, against
// the fake service: a few computed styles of the stylesheet and the breakpoint between phone and
// wide layouts. Screenshots go to web/test-results (not committed).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { before, describe, it } from "node:test";
import { built_page_suite, path_of, sign_in, web_root } from "./support.js";

const results = join(web_root, "test-results");

const style = (page, selector, property) =>
  page.$eval(selector, (element, name) => getComputedStyle(element).getPropertyValue(name), property);

describe("the look of the sign-in page and the signed-in frame", () => {
  const suite = built_page_suite();
  const open = (path, viewport) => suite.open(path, { viewport });

  before(() => mkdirSync(results, { recursive: true }));

  it("sign-in page on a wide window: two columns, the outside colours", async () => {
    const page = await open("/login", { width: 1180, height: 800 });
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    await page.locator(".auth-footnote").filter({ hasText: "当前为本机演练，不调用真实 AI。" }).waitFor();
    await page.screenshot({ path: join(results, "signin-1180x800.png") });
    assert.equal(await style(page, ".login", "display"), "grid");
    assert.equal(await style(page, ".login-art", "display"), "block");
    assert.equal(await style(page, ".login-mobile-brand", "display"), "none");
    assert.equal(await style(page, ".login-panel .button", "background-color"), "rgb(23, 63, 53)");
    assert.equal(await style(page, "html", "background-color"), "rgb(245, 241, 232)");
    assert.equal(await style(page, ".auth-links a", "color"), "rgb(20, 107, 116)");
    assert.equal(await style(page, ".auth-footnote", "color"), "rgb(82, 110, 117)");
  });

  it("sign-in page on a phone: one column with the narrow brand", async () => {
    const page = await open("/login", { width: 375, height: 740 });
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    await page.locator(".auth-footnote").filter({ hasText: "当前为本机演练，不调用真实 AI。" }).waitFor();
    await page.screenshot({ path: join(results, "signin-375x740.png"), fullPage: true });
    assert.equal(await style(page, ".login", "display"), "block");
    assert.equal(await style(page, ".login-art", "display"), "none");
    assert.equal(await style(page, ".login-mobile-brand", "display"), "block");
    assert.equal(await style(page, ".login-panel h1", "font-size"), "28px");
    assert.equal(await style(page, ".auth-links", "display"), "grid");
  });

  it("the signed-in member frame: top bar up to 760 px, side bar from 761 px", async () => {
    const page = await open("/", { width: 760, height: 740 });
    await sign_in(page);
    await page.locator(".app-shell.cv-member").waitFor();
    assert.equal(path_of(page), "/home");
    assert.equal(await style(page, ".app-shell > aside", "height"), "64px");
    assert.equal(await style(page, ".app-shell", "height"), "740px", "a member's phone frame is one viewport high");
    assert.equal(await style(page, ".app-shell", "background-color"), "rgb(246, 245, 239)");
    await page.setViewportSize({ width: 375, height: 740 });
    await page.screenshot({ path: join(results, "signed-in-shell-375x740.png") });
    await page.setViewportSize({ width: 761, height: 740 });
    assert.equal(await style(page, ".app-shell > aside", "width"), "188px");
    assert.equal(await style(page, ".main-shell", "margin-left"), "188px");
    await page.setViewportSize({ width: 1180, height: 800 });
    assert.equal(await style(page, ".app-shell > aside", "width"), "218px");
    assert.equal(await style(page, ".app-shell > aside", "background-color"), "rgb(252, 252, 248)");
    assert.equal(await style(page, ".main-shell", "margin-left"), "218px");
    await page.screenshot({ path: join(results, "signed-in-shell-1180x800.png") });
  });
});
