// The member's home in Chromium against the fake service when the account's notices hold malformed
// entries: each is left out where the account enters, so the home of either mode stays on screen,
// poll after poll, with the notices that are well formed.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { ACCEPTED_CONSENT, built_page_suite, DESKTOP, sign_in } from "./support.js";

const NOTICES = [
  null,
  { id: "n1", title: "本周六系统维护" },
  { id: 2, title: "编号不是文字的提醒" },
  { id: "n3", title: { text: "标题不是文字" } },
  "n4",
  [],
];

describe("the member's home with malformed notices", () => {
  const suite = built_page_suite();

  for (const [mode, me, heading] of [
    ["direct-tool", {}, { role: "heading", name: "需要处理", level: 2 }],
    ["content", { newTaskRoute: "prompt-r1" }, { role: "region", name: "需要处理的事项" }],
  ]) {
    it(`the ${mode} home stays and lists the well-formed notice`, async () => {
      await suite.set_account({ me: { ...me, notices: NOTICES }, consent: ACCEPTED_CONSENT });
      const page = await suite.open("/login", { viewport: DESKTOP });
      await sign_in(page);
      await page.getByRole(heading.role, { name: heading.name, level: heading.level }).waitFor();
      await page.getByText("本周六系统维护").waitFor();
      // Each later read brings the malformed entries again beside a notice not listed before: once
      // the home lists it, the page has read that reply.
      for (const poll of [1, 2]) {
        const added = `第 ${poll} 次读取带来的提醒`;
        await suite.set_account({ me: { ...me, notices: [...NOTICES, { id: `later-${poll}`, title: added }] } });
        await page.getByText(added).waitFor();
        assert.equal(await page.getByText("本周六系统维护").count(), 1);
        assert.equal(await page.getByText("此页面暂时无法显示，请重新加载。").count(), 0);
        assert.equal(await page.getByText("编号不是文字的提醒").count(), 0);
      }
    });
  }
});
