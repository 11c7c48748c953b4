import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { built_page_suite, sign_in } from "./support.js";

// The areas' views are a script file of their own, loaded behind the first screen.
const VIEWS_SCRIPT = /\/assets\/area_views-[^/]*\.js$/;
const TEXT_VIEW_FAILED = "此页面暂时无法显示，请重新加载。";

// The workspace's shown place holds its view: text, and neither a loading state nor a failure.
function view_filled(page) {
  return page.waitForFunction(() => {
    const place = document.querySelector("main.workspace section.cv-view-frame:not([hidden])");
    return (
      place !== null && place.querySelector('[role="status"], [role="alert"]') === null && place.innerText.trim() !== ""
    );
  });
}

describe("the areas' views, loaded after the first screen", () => {
  const suite = built_page_suite();

  it("start loading while the sign-in page shows, and fill the home once the member signs in", async () => {
    const page = await suite.open("/login");
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    // Nobody signed in yet: the views' script is read ahead of need.
    const views_read = () =>
      page.evaluate(
        (pattern) =>
          performance.getEntriesByType("resource").filter((entry) => new RegExp(pattern).test(entry.name)).length,
        VIEWS_SCRIPT.source,
      );
    await page.waitForFunction(
      (pattern) => performance.getEntriesByType("resource").some((entry) => new RegExp(pattern).test(entry.name)),
      VIEWS_SCRIPT.source,
    );

    await sign_in(page);
    await view_filled(page);
    assert.equal(await views_read(), 1);
  });

  it("a failed load shows in the view's place with a retry, and the retry fills it", async () => {
    // An image first, so that no page has read the views' script before the route is in place.
    const page = await suite.open("/brand/selvane-c.png");
    let failing = true;
    let asked = 0;
    await page.context().route(VIEWS_SCRIPT, (route) => {
      asked += 1;
      return failing ? route.abort("connectionreset") : route.continue();
    });
    await page.goto(suite.service.origin + "/login");
    await sign_in(page);

    const frame = page.locator("main.workspace section.cv-view-frame:not([hidden])");
    const strip = frame.getByRole("alert");
    await strip.getByText(TEXT_VIEW_FAILED).waitFor();
    // The frame around the view stays usable.
    await page.getByRole("navigation", { name: "工作台导航" }).waitFor();
    // A load ahead of need that failed before the view asked is tried once more; then the view
    // waits for the member instead of asking again.
    const before_retry = asked;
    assert.ok(before_retry === 1 || before_retry === 2, `asked ${before_retry} times`);

    failing = false;
    await strip.getByRole("button", { name: "重新加载" }).click();
    await view_filled(page);
    assert.equal(asked, before_retry + 1);

    // The failed loads were reported to the page's console as the errors they are; nothing else was.
    const errors = suite.opened.errors;
    const others = errors.filter((error) => !/dynamically imported module|area_views/.test(error.message));
    errors.splice(0, errors.length, ...others);
  });
});
