// The guided content workflow in Chromium for an account billed by model cost: target platforms
// instead of store accounts, the cost texts of the capability, the workflow summary, the cancel
// confirmation, the review and the rewrite, and the business-profile version carried by every
// start and kept as the workflow's snapshot.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { ACCEPTED_CONSENT, assert_accessible, built_page_suite, DESKTOP, go } from "./support.js";

const COST = "actual-model-cost-v1";

describe("the guided workflow under cost-based billing", () => {
  const suite = built_page_suite();
  const { sent, set_account } = suite;

  const task_creations = () => sent("POST", "/api/tasks");
  const shown = (page, text) => page.getByText(text, { exact: true }).waitFor();
  const absent = async (page, text) => assert.equal(await page.getByText(text).count(), 0, `"${text}" is not shown`);

  it("查看或修改经营资料 opens /business-profile with the way back to the guided page", async () => {
    await set_account({ me: { newTaskRoute: "prompt-r1", billingBasis: COST }, consent: ACCEPTED_CONSENT });
    const page = await suite.signed_in({ viewport: DESKTOP });
    await go(page, "/prompt-r1");
    await page.getByRole("button", { name: "查看或修改经营资料" }).click();
    await page.waitForURL((url) => url.pathname === "/business-profile");
    await page.getByRole("heading", { name: "我的经营资料" }).waitFor();
    await page.getByRole("button", { name: "← 返回本次工具" }).click();
    await page.waitForURL((url) => url.pathname === "/prompt-r1");
  });

  it("words billing by model cost and sends the target platform and profile version", async () => {
    await set_account({ me: { newTaskRoute: "prompt-r1", billingBasis: COST }, consent: ACCEPTED_CONSENT });
    const page = await suite.signed_in({ viewport: DESKTOP });

    // The home: target platforms, the profile version and the shared quota, no store counts.
    await go(page, "/prompt-r1");
    const platform = page.getByRole("combobox", { name: "本次目标平台" });
    await platform.waitFor();
    assert.deepEqual(await platform.locator("option").allTextContents(), ["请选择目标平台", "抖音", "小红书"]);
    assert.equal(await platform.inputValue(), "business-profile:actual-cost:douyin");
    await shown(page, "经营资料版本 1");
    await shown(page, "所有公开工具使用同一份已付成本额度。修改经营资料后，新任务读取最新版本；旧成果保留原资料快照。");
    assert.equal(await page.getByRole("combobox", { name: "当前门店与平台账号" }).count(), 0);
    await absent(page, "次数与服务");
    const groups = await page.getByRole("navigation", { name: "内容业务分组" }).getByRole("button").allTextContents();
    assert.ok(groups.includes("快捷工具") && groups.includes("专项工具"), groups.join());
    assert.ok(!groups.includes("体验工具") && !groups.includes("一对一服务"), groups.join());
    await assert_accessible(page, "the cost-billed capability home");

    // The capability: the cost mode labels and the one cost note.
    await go(page, "/prompt-r1/tool/M04-01");
    await page.getByRole("heading", { name: "智能选题库" }).waitFor();
    const modes = page.getByRole("combobox", { name: "本次任务方式" });
    assert.deepEqual(await modes.locator("option").allTextContents(), ["从选题到发布的完整流程", "单项任务"]);
    await shown(page, "本次任务按实际模型用量计费；资料与结果需要你核对。");
    await absent(page, "本次交付选题、选定口播、分镜、封面文字与发布方案；全部约定内容完成并保存后计 1 次。");
    await modes.selectOption("single");
    await shown(page, "本次任务按实际模型用量计费；资料与结果需要你核对。");
    await modes.selectOption("workflow");
    await page.getByRole("button", { name: "确认本次内容并提交" }).click();
    await page.waitForURL(/\/prompt-r1\/workflows\//);
    const [start] = task_creations();
    assert.equal(start.body.targetPlatform, "douyin");
    assert.equal(start.body.businessProfileExpectedVersion, 1);
    assert.equal(start.body.platformAccountId, "actual-cost:douyin");

    // The workflow: settled by model cost, and its cancel confirmation says so.
    await shown(page, "按实际模型用量结算；内容核对与费用结算分别记录。");
    await absent(page, "额度已预留，尚未结算");
    await page.getByRole("button", { name: "取消后续生成" }).click();
    await shown(page, "确认取消后续生成？已经保存的内容保留，最终结算以已发生的调用记录为准。");
    await absent(page, "确认取消后续生成？已经保存的内容保留，最终计次以后台处理结果为准。");
    await page.getByRole("button", { name: "继续保留任务" }).click();

    await page.getByRole("heading", { name: "选择一条选题" }).waitFor();
    await page.getByRole("radio", { name: /老板凌晨选料/ }).check();
    await page.getByRole("button", { name: "确认这条选题" }).click();
    await page.getByRole("heading", { name: "核对本稿后继续" }).waitFor();
    await shown(
      page,
      "本次确认不代表平台审核通过；原稿、模型待核对标记及风险提示保留。确认不会重新生成或自动选题选稿，也不是费用结算条件。",
    );
    await absent(page, "计次仍按原流程完成规则处理");
    await absent(page, "本任务保留原经营资料快照。经营资料已更新，后续生成请使用当前资料新建任务。");
    await assert_accessible(page, "the cost-billed review step");

    // The business profile is saved elsewhere meanwhile: the workflow keeps its snapshot and says so.
    const account = [...suite.service.state.accounts.values()].find((entry) => entry.phone === "13800000000");
    account.businessProfile = { profileId: "p", version: 2, ready: true, profile: {}, platforms: ["douyin"] };
    await page.getByLabel("1. 核对价格表述").check();
    await page.getByLabel("2. 核对营业时间").check();
    await page.getByLabel("本人已逐项核对，确认本稿可用于后续制作").check();
    await page.getByRole("button", { name: "保存核对确认" }).click();
    await shown(page, "本任务保留原经营资料快照。经营资料已更新，后续生成请使用当前资料新建任务。");

    // A rewrite is billed by model cost and keeps the workflow's platform and profile version.
    await page.getByRole("button", { name: "改写这份结果" }).first().click();
    await shown(page, "沿用原任务资料和定位版本，原结果保留；本次改写按实际模型用量计费。");
    await absent(page, "沿用原任务资料和定位版本，不扣完整流程次数。原结果保留。");
    await page.getByLabel("修改要求").fill("更口语一些");
    const workflow_url = page.url();
    await page.getByRole("button", { name: "确认改写这份结果" }).click();
    await page.waitForURL((url) => url.href !== workflow_url && url.pathname.startsWith("/prompt-r1/workflows/"));
    const rewrite = task_creations().at(-1);
    assert.equal(task_creations().length, 2);
    assert.equal(rewrite.body.mode, "rewrite");
    assert.equal(rewrite.body.targetPlatform, "douyin");
    assert.equal(rewrite.body.businessProfileExpectedVersion, 1, "the snapshot's version, not the current one");
    assert.equal(rewrite.status, 200);
  });
});
