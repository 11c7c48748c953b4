// The built page signed in against the fake service: while the polled replies stay the same,
// nothing on the page is rendered again; a changed reply is shown at the next poll.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { built_page_suite, sign_in } from "./support.js";

// Resolves once the page has read the replies to `count` more of its account polls.
async function polls_read(page, count) {
  for (let read = 0; read < count; read += 1) {
    const reply = await page.waitForResponse((response) => new URL(response.url()).pathname === "/api/me");
    await reply.finished();
  }
}

// React reports every commit to the developer-tools hook when one is present at load, also in a
// production build: the page counts its commits through it.
function count_commits() {
  window.__commits = 0;
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    renderers: new Map(),
    supportsFiber: true,
    inject: () => 1,
    onCommitFiberRoot: () => (window.__commits += 1),
    onCommitFiberUnmount: () => undefined,
    onPostCommitFiberRoot: () => undefined,
    checkDCE: () => undefined,
  };
}

describe("the signed-in page while it polls", () => {
  const suite = built_page_suite();
  const { open } = suite;

  it("an unchanged poll renders nothing and changes nothing on the page; a changed one shows", async () => {
    const page = await open("/", { viewport: { width: 1180, height: 800 } });
    await page.context().addInitScript(count_commits);
    await page.reload();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    await sign_in(page);
    await page.locator(".app-shell .user strong").waitFor();
    // A first poll has come and gone: what the sign-in drew has settled.
    await polls_read(page, 1);

    await page.evaluate(() => {
      window.__commits = 0;
      window.__mutations = 0;
      new MutationObserver((records) => (window.__mutations += records.length)).observe(document, {
        subtree: true,
        childList: true,
        attributes: true,
        characterData: true,
      });
    });
    // Two unchanged replies read and handled: the page has handled a reply before it reads the
    // next, which comes a poll later.
    await polls_read(page, 3);
    assert.deepEqual(await page.evaluate(() => [window.__commits, window.__mutations]), [0, 0]);

    await suite.set_account({ name: "新的门店名" });
    await page.locator(".app-shell .user strong", { hasText: "新的门店名" }).waitFor();
    assert.ok((await page.evaluate(() => window.__commits)) > 0);
  });
});
