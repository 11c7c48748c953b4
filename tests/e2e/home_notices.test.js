// The member's home in the real application when the account's notices hold malformed entries: each
// is left out where the account enters, so the home of either mode stays, poll after poll, with the
// notices that are well formed.

import assert from "node:assert/strict";
import { test } from "node:test";
import { update_account } from "../service/service_state.js";
import { waitForXpath, xpathText } from "./support/page.js";
import { ACCEPTED, walkRoad } from "./support/road.js";
import { SCRIPT_TOOL, shopProfile } from "./support/member_fixtures.js";

const NOTICE = "本周六系统维护";
const MALFORMED = [null, { id: 2, title: "编号不是文字的提醒" }, { id: "n3", title: {} }, "n4"];
const NOTICES = [MALFORMED[0], { id: "n1", title: NOTICE }, ...MALFORMED.slice(1)];

const shownNotice = (title) => `//main//*[normalize-space(.)=${xpathText(title)}]`;

for (const [mode, me] of [
  ["direct-tool", {}],
  ["content", { newTaskRoute: "prompt-r1" }],
]) {
  test(`the ${mode} home stays with malformed notices and lists the well-formed ones`, async () => {
    await walkRoad(
      async ({ app, service, account }) => {
        await waitForXpath(app, shownNotice(NOTICE));
        // Each later read brings the malformed entries again beside a notice not listed before: once
        // the home lists it, the page has read that reply.
        for (const poll of [1, 2]) {
          const added = `第 ${poll} 次读取带来的提醒`;
          update_account(service.state, account.phone, {
            me: { ...account.me, notices: [...NOTICES, { id: `later-${poll}`, title: added }] },
          });
          await waitForXpath(app, shownNotice(added));
          const shown = await app.execute(() => document.querySelector("main").innerText);
          assert.ok(shown.includes(NOTICE), shown.slice(0, 400));
          assert.ok(!shown.includes("此页面暂时无法显示，请重新加载。"), shown.slice(0, 400));
          assert.ok(!shown.includes("编号不是文字的提醒"));
        }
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
