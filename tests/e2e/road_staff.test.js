// The staff roads in the real application: operations issues a code and books purchased points on
// the business desk; an agent reads its own code stock there.

import assert from "node:assert/strict";
import { test } from "node:test";
import { update_account } from "../service/service_state.js";
import { clickXpath, labelledField, openRoute, typeInto, waitForXpath, xpathText } from "./support/page.js";
import { walkRoad } from "./support/road.js";
import { received } from "./support/service.js";

/** The desk panel headed `heading`, and a button inside it. */
const panel = (heading) => `//*[contains(@class,'panel')][.//h2[normalize-space(.)=${xpathText(heading)}]]`;
const button = (scope, text) => `${scope}//button[normalize-space(.)=${xpathText(text)}]`;
const asStaff = (role) => (service, account) =>
  update_account(service.state, account.phone, { role, name: "周经理", me: { billingBasis: "points" } });

test("operations issues a code and books purchased points on the business desk", async () => {
  await walkRoad(
    async ({ app, service }) => {
      await openRoute(app, "/management");
      await waitForXpath(app, "//h2[normalize-space(.)='客户与工作人员']");
      const codes = panel("总部直发激活码");
      await typeInto(app, labelledField("生成数量", { scope: codes }), "1");
      await typeInto(app, labelledField("发码业务单号", { scope: codes }), "FA-E2E-001");
      await clickXpath(app, button(codes, "生成测试码"));
      await waitForXpath(app, `//*[contains(.,'本批激活码 · 请复制保管')]`);
      const [issued] = received(service, "POST", "/api/codes");
      assert.equal(issued.status, 200);
      assert.deepEqual(
        { count: issued.body.count, reference: issued.body.reference },
        { count: 1, reference: "FA-E2E-001" },
      );

      const booking = panel("购买积分入账");
      await clickXpath(app, `${booking}//button[contains(.,'请选择会员')]`);
      await clickXpath(app, button("", "王小店"));
      await typeInto(app, labelledField("购买积分", { scope: booking }), "200");
      await typeInto(app, labelledField("收款凭据 / 业务单号", { scope: booking }), "收款-E2E-001");
      await clickXpath(app, button(booking, "确认入账"));
      await waitForXpath(app, `//*[contains(.,'购买积分已入账')]`);
      const [booked] = received(service, "POST", "/api/purchase");
      assert.equal(booked.status, 200);
      assert.deepEqual(
        { points: booked.body.points, reference: booked.body.reference },
        { points: 200, reference: "收款-E2E-001" },
      );
    },
    { prepare: asStaff("operations") },
  );
});

test("operations opens the password recovery, and what it typed stays through closing it", async () => {
  await walkRoad(
    async ({ app }) => {
      await openRoute(app, "/management");
      const recovery = "//details[summary[normalize-space(.)='协助找回登录密码']]";
      const record = labelledField("身份核验记录", { scope: recovery, tag: "textarea" });
      const summary = `${recovery}/summary`;
      // A property of the element that `xpath` finds, as the page has it now.
      const property = (xpath, name) =>
        app.execute(
          (xpath, name) =>
            document.evaluate(xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue?.[
              name
            ] ?? null,
          xpath,
          name,
        );
      const open = () => property(recovery, "open");
      await waitForXpath(app, summary);
      assert.equal(await open(), false);
      await clickXpath(app, summary);
      await typeInto(app, record, "电话回拨核实，本人确认");
      await clickXpath(app, summary);
      assert.equal(await open(), false);
      await clickXpath(app, summary);
      assert.equal(await open(), true);
      await waitForXpath(app, record);
      assert.equal(await property(record, "value"), "电话回拨核实，本人确认");
    },
    { prepare: asStaff("operations") },
  );
});

test("an agent reads its own code stock on the business desk", async () => {
  await walkRoad(
    async ({ app, service }) => {
      await openRoute(app, "/management");
      await waitForXpath(app, "//h2[normalize-space(.)='客户与工作人员']");
      await waitForXpath(app, "//h2[normalize-space(.)='我的激活码库存']");
      const reads = received(service, "GET", "/api/agent-stock");
      assert.ok(reads.length >= 1 && reads.every((read) => read.status === 200));
      assert.equal(await app.execute(() => document.body.innerText.includes("总部直发激活码")), false);
    },
    { prepare: asStaff("agent") },
  );
});
