import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { built_page_suite, open_page } from "./support.js";

describe("the built page in browser mode", () => {
  const suite = built_page_suite();

  it("starts, asks the fake service for its status through the client and shows what came back", async () => {
    const { page, context, errors } = await open_page(suite.browser, suite.service.origin + "/");
    const status = await suite.service.wait_for_request((request) => request.path === "/api/status");
    assert.equal(status.method, "GET");
    assert.equal(status.body, undefined);
    // The status reply says the service runs in simulation; the page words that mode.
    await page.getByText("当前为本机演练，不调用真实 AI。").waitFor();
    assert.equal(await page.getByText("暂时无法启动Selvane").count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("starts without script errors on a deep address", async () => {
    const { page, context, errors } = await open_page(suite.browser, suite.service.origin + "/results/t1");
    // Signed out, the deep address gives way to the sign-in page once the page has started.
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    assert.equal(await page.getByText("暂时无法启动Selvane").count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
