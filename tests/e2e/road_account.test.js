// The account road in the real application: the member accepts the AI notice, reads the deletion
// terms, requests the deletion with the current password and is shown the deletion's status.

import assert from "node:assert/strict";
import { test } from "node:test";
import { AI_NOTICE } from "../service/contract.js";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { clickXpath, openRoute, type, waitForHeading, waitForXpath, xpathText } from "./support/page.js";
import { walkRoad } from "./support/road.js";
import { received } from "./support/service.js";

const button = (text) => `//button[normalize-space(.)=${xpathText(text)}]`;
const label = (text) => `//label[contains(normalize-space(.),${xpathText(text)})]`;

test("a member accepts the AI notice, requests the account's deletion and sees its status", async () => {
  await walkRoad(async ({ app, service }) => {
    await openRoute(app, "/account/security/ai");
    await clickXpath(app, label("我已阅读《AI 数据处理说明》"));
    await clickXpath(app, button("同意使用 AI"));
    await waitForXpath(app, "//h3[normalize-space(.)='撤回 AI 使用同意']");
    const [consent] = received(service, "POST", "/api/ai-consent");
    assert.deepEqual(
      { action: consent.body.action, version: consent.body.version },
      {
        action: "accept",
        version: AI_NOTICE.version,
      },
    );
    assert.equal(consent.status, 200);

    await openRoute(app, "/account/security/deletion");
    await waitForHeading(app, "注销账号");
    // The terms the service answered are shown before anything can be confirmed.
    await waitForXpath(app, `//*[contains(.,'个自然日内清理')]`);
    await type(app, 'input[aria-label="注销确认的当前密码"]', DEMO_ACCOUNT.password);
    await clickXpath(app, label("我已了解这是共同账号注销"));
    await clickXpath(app, button("确认注销共同账号"));
    await waitForHeading(app, "注销处理状态", 20_000);
    assert.equal(received(service, "POST", "/api/account/deletion").length, 1);
    assert.equal(received(service, "GET", "/api/account/lifecycle").at(-1).status, 200);
  });
});
