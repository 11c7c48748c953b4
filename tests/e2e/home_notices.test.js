// The member's home in the real application when the account's notices hold malformed entries: each
// is left out where the account enters, so the home of either mode stays, poll after poll, with the
// notice that is well formed.

import assert from "node:assert/strict";
import { test } from "node:test";
import { update_account } from "../service/service_state.js";
import { waitForXpath, xpathText } from "./support/page.js";
import { ACCEPTED, walkRoad } from "./support/road.js";
import { SCRIPT_TOOL, shopProfile } from "./support/member_fixtures.js";

const NOTICE = "本周六系统维护";
const NOTICES = [
  null,
  { id: "n1", title: NOTICE },
  { id: 2, title: "编号不是文字的提醒" },
  { id: "n3", title: {} },
  "n4",
];

for (const [mode, me] of [
  ["direct-tool", {}],
  ["content", { newTaskRoute: "prompt-r1" }],
]) {
  test(`the ${mode} home stays with malformed notices and lists the well-formed one`, async () => {
    await walkRoad(
      async ({ app, service }) => {
        await waitForXpath(app, `//main//*[normalize-space(.)=${xpathText(NOTICE)}]`);
        const read = service.requests.filter((request) => request.pathname === "/api/me").length;
        await service.received("GET", "/api/me", { count: read + 2, answered: true });
        await waitForXpath(app, `//main//*[normalize-space(.)=${xpathText(NOTICE)}]`);
        const shown = await app.execute(() => document.body.innerText);
        assert.ok(!shown.includes("此页面暂时无法显示，请重新加载。"), shown.slice(0, 400));
        assert.ok(!shown.includes("编号不是文字的提醒"));
      },
      {
        prepare: (service, account) =>
          update_account(service.state, account.phone, {
            consent: ACCEPTED,
            expires: Date.now() + 30 * 86_400_000,
            me: { ...me, modules: [SCRIPT_TOOL], profiles: [shopProfile(account.id)], notices: NOTICES },
          }),
      },
    );
  });
}
