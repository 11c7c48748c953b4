// The guided content workflow in Chromium against the fake service: a capability started once,
// a workflow polled through its steps with a topic chosen, a review confirmed and a positioning
// activated, a stale version refused, a rewrite whose outcome is unknown, the business profile
// saved with its version, and the arrow keys moving a step's choice one candidate a press.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { first_scope_of, seed_workflow } from "../../../tests/service/areas/workflow.js";
import { press_in_list } from "./focused_entry.js";
import {
  ACCEPTED_CONSENT,
  assert_accessible,
  built_page_suite,
  DESKTOP,
  go,
  path_of,
  PHONE,
  photograph,
  sign_in,
  style_of,
} from "./support.js";

describe("the guided content workflow", () => {
  const suite = built_page_suite();
  const { open, received, sent, set_account } = suite;

  async function guided_member(path, extra = {}) {
    await set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT, ...extra });
    const page = await suite.signed_in({ viewport: DESKTOP });
    if (path) await go(page, path);
    return page;
  }

  const script = (reply) => suite.service.script(reply);
  const guided_tasks = () => suite.service.requests.filter((r) => r.method === "POST" && r.pathname === "/api/tasks");

  async function start_topics(page) {
    await page.getByRole("heading", { name: "智能选题库" }).waitFor();
    await page.getByRole("button", { name: "确认本次内容并提交" }).click();
    await page.waitForURL(/\/prompt-r1\/workflows\//);
  }

  it("the capability home shows the directory and looks as the stylesheet says", async () => {
    const page = await guided_member("/prompt-r1");
    await page.getByRole("heading", { name: "全部能力", level: 1 }).waitFor();
    await page.getByRole("navigation", { name: "内容业务分组" }).waitFor();
    await page.getByLabel("搜索全部能力").fill("口播");
    await page.getByText("2 项能力 · 权限与可用方式以当前账号为准").waitFor();
    await page.getByLabel("搜索全部能力").fill("");
    await page.getByText("当前账号下没有已提交的新内容任务。").waitFor();
    await assert_accessible(page, "the capability home");
    await photograph(page, "/tmp/workflow-home");
  });

  it("a capability whose reply was dropped is checked with the same idem and created once", async () => {
    const page = await guided_member("/prompt-r1/tool/M04-01");
    await page.getByRole("heading", { name: "智能选题库" }).waitFor();
    script({ method: "POST", path: "/api/tasks", drop: "after" });
    await page.getByRole("button", { name: "确认本次内容并提交" }).click();
    await page.getByRole("heading", { name: "正在等待原操作结果" }).waitFor();
    assert.equal(
      await page.locator(".r1-tool-panel button[type=submit]").isDisabled(),
      true,
      "no new start while unknown",
    );
    await page.getByRole("button", { name: "按原请求核对结果" }).click();
    await page.waitForURL(/\/prompt-r1\/workflows\//);
    const [first, second] = guided_tasks();
    assert.equal(guided_tasks().length, 2);
    assert.equal(first.body.idem, second.body.idem);
    assert.deepEqual(first.body, second.body);
    assert.equal(first.body.mode, "workflow");
    const account = [...suite.service.state.accounts.values()].find((entry) => entry.phone === "13800000000");
    assert.equal(account.tasks.filter((task) => task.kind === "r1").length, 1, "the service holds one creation");
  });

  it("a creation whose reply names no workflow keeps its body and typed values until a re-check", async () => {
    const page = await guided_member("/prompt-r1/tool/M04-01");
    await page.getByRole("heading", { name: "智能选题库" }).waitFor();
    const count = page.getByRole("spinbutton", { name: "选题数量" });
    await count.fill("4");
    script({ method: "POST", path: "/api/tasks", status: 200, body: { id: "task-without-r1", kind: "r1" } });
    await page.getByRole("button", { name: "确认本次内容并提交" }).click();
    await page.getByRole("heading", { name: "正在等待原操作结果" }).waitFor();
    assert.equal(await count.inputValue(), "4", "the typed values stay");
    // Away and back: the stored body is offered for its re-check only.
    await go(page, "/prompt-r1");
    await go(page, "/prompt-r1/tool/M04-01");
    await page.getByText("上次提交结果尚未确认").waitFor();
    await page.getByRole("button", { name: "按原请求核对结果" }).click();
    await page.waitForURL(/\/prompt-r1\/workflows\//);
    const [first, second] = guided_tasks();
    assert.equal(guided_tasks().length, 2);
    assert.deepEqual(second.body, first.body, "the re-check sends the same body");
  });

  it("a workflow is polled through its steps: a topic chosen, a review confirmed", async () => {
    const page = await guided_member("/prompt-r1/tool/M04-01");
    await start_topics(page);
    await page.getByRole("heading", { name: "选择一条选题" }).waitFor();
    const confirm = page.getByRole("button", { name: "确认这条选题" });
    assert.equal(await confirm.isDisabled(), true, "reading never acts: nothing is preselected");
    await page.getByRole("radio", { name: /老板凌晨选料/ }).check();
    await confirm.click();
    const [select] = await received("POST", "/api/prompt-r1/workflow/action");
    assert.equal(select.body.action, "select_topic");
    assert.equal(select.body.topicId, "t-2");
    assert.equal(typeof select.body.expectedVersion, "number");

    await page.getByRole("heading", { name: "核对本稿后继续" }).waitFor();
    await page.getByLabel("1. 核对价格表述").check();
    await page.getByLabel("2. 核对营业时间").check();
    await page.getByLabel("本人已逐项核对，确认本稿可用于后续制作").check();
    await assert_accessible(page, "the review step");
    assert.equal(await style_of(page.locator(".r1-corvala"), "display"), "block");
    await photograph(page, "/tmp/workflow-running");
    await page.getByRole("button", { name: "保存核对确认" }).click();
    await page.getByText("整套已完成").waitFor();
    await page.getByText(/已核对 2 项提示并确认本稿可用于后续制作/).waitFor();
    const review = sent("POST", "/api/prompt-r1/workflow/action").at(-1);
    assert.deepEqual(review.body.confirmedNoteIndexes, [0, 1]);
  });

  it("a positioning candidate is made current with the scope's version", async () => {
    const page = await guided_member("/prompt-r1/tool/E01");
    await page.getByRole("heading", { name: "首次完整定位" }).waitFor();
    await page.getByRole("button", { name: "确认本次内容并提交" }).click();
    await page.getByRole("heading", { name: "确认当前生效的定位" }).waitFor();
    await page.getByRole("radio", { name: /转化方案/ }).check();
    await page.getByRole("button", { name: "确认生效（历史成果保留）" }).click();
    // The request as the service received it, once answered: the text on the page does not order the two.
    const [activate] = await received("POST", "/api/prompt-r1/positioning/activate", { answered: true });
    await page.getByText("定位已确认").waitFor();
    assert.equal(activate.body.variant, "conversion");
    assert.equal(activate.body.expectedVersion, 1);
    assert.equal(activate.status, 200);
  });

  // Each candidate about 4.5 KB, far taller than the screen: the next one is not drawn until the
  // choice goes there.
  const tall_topics = (count) =>
    Array.from({ length: count }, (_, index) => ({
      topicId: `t-${index}`,
      title: `选题${index}`,
      hook: `开头${index}`,
      audience: "附近居民",
      points: Array.from({ length: 15 }, (__, point) => `要点${point}：` + "选题的内容要点说明，".repeat(28)),
      duration: 30,
      priority: 1,
      reason: "引流",
      category: "reach",
    }));

  for (const [count, presses] of [
    [12, 14],
    [600, 40],
  ]) {
    it(`the arrow keys move the choice among ${count} tall candidates one a press, the chosen one in view`, async () => {
      const page = await guided_member();
      const account = [...suite.service.state.accounts.values()].find((entry) => entry.phone === "13800000000");
      const workflow = seed_workflow(
        suite.service.state,
        account,
        first_scope_of(account),
        { data: { topics: tall_topics(count), categoryCounts: [count, 0, 0] } },
        { workflow_state: "awaiting_user", actions: ["select_topic", "cancel"] },
      );
      await go(page, "/prompt-r1/workflows/" + workflow.id);
      const choice = ".r1-selection";
      await page.locator(choice).getByRole("radio").first().check();
      const press = (key) => press_in_list(page, choice, key);
      assert.equal(await press("ArrowUp"), `t-${count - 1}`, "round the start to the last");
      assert.equal(await press("ArrowDown"), "t-0", "round the end to the first");
      for (let moved = 1; moved <= presses; moved += 1) {
        assert.equal(await press("ArrowDown"), `t-${moved % count}`, `after ${moved} presses`);
      }
      assert.equal(await press("ArrowLeft"), `t-${(presses - 1) % count}`);
      assert.equal(await press("ArrowRight"), `t-${presses % count}`);
      await page.getByRole("button", { name: "确认这条选题" }).click();
      const [select] = await suite.received("POST", "/api/prompt-r1/workflow/action");
      assert.equal(select.body.topicId, `t-${presses % count}`);
    });
  }

  it("a stale expectedVersion shows the service's message and keeps the record", async () => {
    const page = await guided_member("/prompt-r1/tool/M04-01");
    await start_topics(page);
    await page.getByRole("heading", { name: "选择一条选题" }).waitFor();
    script({
      method: "POST",
      path: "/api/prompt-r1/workflow/action",
      status: 409,
      body: { error: "任务进度已更新，请查看最新状态后再操作。", code: "WORKFLOW_VERSION_CONFLICT" },
    });
    await page.getByRole("radio", { name: /火锅锅底怎么选/ }).check();
    await page.getByRole("button", { name: "确认这条选题" }).click();
    await page.getByRole("alert").filter({ hasText: "任务进度已更新，请查看最新状态后再操作。" }).waitFor();
    await page.getByRole("heading", { name: "选择一条选题" }).waitFor();
    // A known refusal frees the page.
    await page.getByRole("button", { name: "确认这条选题", disabled: false }).waitFor();
  });

  it("a rewrite whose reply was dropped cannot be sent twice after leaving and coming back", async () => {
    const tools = [{ id: "E01", allowed: true, enabled: true, allowedModes: ["first_positioning", "rewrite"] }];
    const page = await guided_member("/prompt-r1/tool/E01", { guided: { tools } });
    await page.getByRole("button", { name: "确认本次内容并提交" }).click();
    await page.getByRole("heading", { name: "确认当前生效的定位" }).waitFor();
    const workflow_path = path_of(page);
    await page.getByRole("button", { name: "改写这份结果" }).click();
    await page.getByLabel("修改要求").fill("更口语一些");
    script({ method: "POST", path: "/api/tasks", drop: "after" });
    await page.getByRole("button", { name: "确认改写这份结果" }).click();
    await page.getByRole("heading", { name: "正在等待原操作结果" }).waitFor();
    const before = guided_tasks().length;

    await go(page, "/home");
    await go(page, workflow_path);
    await page.getByRole("button", { name: "核对上次改写" }).click();
    await page.getByText("上次改写结果尚未确认").waitFor();
    assert.equal(await page.getByRole("button", { name: "确认改写这份结果" }).isDisabled(), true);
    await page.getByRole("button", { name: "按原请求核对结果" }).click();
    await page.waitForURL((url) => url.pathname !== workflow_path && url.pathname.startsWith("/prompt-r1/workflows/"));
    const rewrites = guided_tasks().filter((request) => request.body.mode === "rewrite");
    assert.equal(guided_tasks().length, before + 1);
    assert.equal(rewrites.length, 2);
    assert.equal(rewrites[0].body.idem, rewrites[1].body.idem, "the re-check sends the same body");
  });

  it("a supplement sends its typed material under sources", async () => {
    const page = await guided_member();
    const account = [...suite.service.state.accounts.values()].find((entry) => entry.phone === "13800000000");
    suite.service.state.workflows ??= new Map();
    suite.service.state.workflows.set("wf-supplement", {
      id: "wf-supplement",
      accountId: account.id,
      version: 2,
      expectedVersion: 2,
      state: "needs_input",
      mode: "single",
      settlement: { kind: "none", state: "reserved", units: 0 },
      profileId: "store-1",
      platformAccountId: "douyin-1",
      steps: [{ taskId: "task-supplement", toolId: "M04-05", stepKey: "single", status: "completed", result: "" }],
      allowedActions: ["continue", "cancel"],
      selectedTopicId: null,
      selectedCopyVersionId: null,
      deliveryChecklist: ["M04-05"],
      missingFields: ["referenceSourceIds"],
      reviewConfirmations: [],
    });
    await go(page, "/prompt-r1/workflows/wf-supplement");
    await page.getByRole("heading", { name: "补充当前步骤资料" }).waitFor();
    await page.getByRole("textbox", { name: "对标文案或视频文字材料", exact: true }).fill("同行原文：先看锅底再下单。");
    await page.getByRole("textbox", { name: "核对与修改意见" }).fill("按材料改");
    await page.getByRole("button", { name: "提交补充并继续当前步骤" }).click();
    await page.getByText("补充当前步骤资料").waitFor({ state: "detached" });
    const [action] = sent("POST", "/api/prompt-r1/workflow/action");
    assert.equal(action.body.action, "continue");
    assert.equal(action.body.expectedVersion, 2);
    assert.deepEqual(action.body.input, {
      reviewFeedback: "按材料改",
      sources: [
        { field: "referenceSourceIds", kind: "text", sourceType: "manual", content: "同行原文：先看锅底再下单。" },
      ],
    });
    assert.equal(action.status, 200);
  });

  it("a profile save whose reply was dropped is re-checked with the first request's idem", async () => {
    const page = await guided_member("/prompt-r1");
    await page.getByRole("heading", { name: "全部能力", level: 1 }).waitFor();
    await page.getByRole("button", { name: "核对门店资料" }).click();
    await page.getByRole("checkbox", { name: "我已核对以上 12 项真实资料" }).check();
    script({ method: "POST", path: "/api/prompt-r1/profile", drop: "after" });
    await page.getByRole("button", { name: "确认并保存档案" }).click();
    await page.getByRole("heading", { name: "正在等待原操作结果" }).waitFor();
    await page.getByRole("button", { name: "按原请求核对结果" }).click();
    await page.getByRole("heading", { name: "正在等待原操作结果" }).waitFor({ state: "detached" });
    const [first, again] = sent("POST", "/api/prompt-r1/profile");
    assert.ok(again, "the re-check sent the request again");
    assert.deepEqual(again.body, first.body, "the same request with the same body");
    assert.equal(again.status, 200);
    assert.equal(await page.getByRole("alert").count(), 0);
  });

  it("choosing a capability closes the profile form", async () => {
    const page = await guided_member("/prompt-r1");
    await page.getByRole("heading", { name: "全部能力", level: 1 }).waitFor();
    await page.getByRole("button", { name: "核对门店资料" }).click();
    const form_box = page.getByRole("checkbox", { name: "我已核对以上 12 项真实资料" });
    await form_box.waitFor();
    await go(page, "/prompt-r1/tool/M04-01");
    await page.getByRole("heading", { name: "智能选题库" }).waitFor();
    assert.equal(await form_box.count(), 0, "the profile form closed");
    await page.getByRole("button", { name: "核对门店资料" }).waitFor();
  });

  it("a saved business profile says so after the editor starts again on the new version", async () => {
    const page = await guided_member("/profiles");
    await page.getByRole("heading", { name: "我的经营资料" }).waitFor();
    await page.getByRole("group", { name: "行业大类常用选项" }).getByRole("button", { name: "餐饮美食" }).click();
    await page.getByRole("group", { name: "目标客群常用选项" }).getByRole("button", { name: "上班族" }).click();
    await page.getByRole("group", { name: "主营项目常用选项" }).getByRole("button", { name: "火锅" }).click();
    await page.getByRole("checkbox", { name: "抖音" }).check();
    await page.getByRole("checkbox", { name: "我已核对本页填写的经营资料真实、准确" }).check();
    await page.getByRole("button", { name: "保存资料" }).click();
    await page.getByRole("status").filter({ hasText: "资料已保存。" }).waitFor();
    const [saved] = sent("POST", "/api/business-profile");
    assert.equal(saved.status, 200);
    assert.equal(saved.body.expectedVersion, 1);
    // The editor now works on the saved version: the next save expects version 2.
    await page.getByRole("checkbox", { name: "小红书" }).check();
    assert.equal(await page.getByText("资料已保存。").count(), 0, "an edit clears the success line");
    await page.getByRole("checkbox", { name: "我已核对本页填写的经营资料真实、准确" }).check();
    await page.getByRole("button", { name: "保存资料" }).click();
    await page.getByRole("status").filter({ hasText: "资料已保存。" }).waitFor();
    assert.equal(sent("POST", "/api/business-profile").at(-1).body.expectedVersion, 2);
  });

  it("the onboarding profile is saved with its version and a conflict is shown", async () => {
    await set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT, name: "" });
    const page = await open("/login", { viewport: DESKTOP });
    await sign_in(page);
    await page.getByRole("heading", { name: "填写经营资料" }).waitFor();
    const onboarding = page.locator(".business-profile-onboarding");
    await page.getByRole("textbox", { name: "昵称 *" }).fill("新门店");
    await page.getByRole("group", { name: "行业大类常用选项" }).getByRole("button", { name: "餐饮美食" }).click();
    await page.getByRole("group", { name: "目标客群常用选项" }).getByRole("button", { name: "上班族" }).click();
    await page.getByRole("group", { name: "主营项目常用选项" }).getByRole("button", { name: "火锅" }).click();
    assert.equal(
      await page
        .getByRole("group", { name: "主营项目常用选项" })
        .getByRole("button", { name: "火锅" })
        .getAttribute("aria-pressed"),
      "true",
    );
    await page.getByRole("checkbox", { name: "抖音" }).check();
    await assert_accessible(page, "the business profile onboarding");
    assert.equal(await style_of(page.locator(".business-profile-panel"), "padding-left"), "32px");
    assert.equal(await style_of(page.locator(".profile-form-grid").first(), "column-gap"), "28px");
    assert.equal(await style_of(onboarding, "overflow-y"), "auto");
    await page.screenshot({ path: "/tmp/workflow-onboarding-desktop.png", fullPage: true });
    await page.setViewportSize(PHONE);
    assert.equal(await style_of(page.locator(".business-profile-panel"), "padding-left"), "18px");
    await page.screenshot({ path: "/tmp/workflow-onboarding-phone.png", fullPage: true });
    await page.setViewportSize(DESKTOP);

    // Another device saved meanwhile: the stored version moved on.
    const account = [...suite.service.state.accounts.values()].find((entry) => entry.phone === "13800000000");
    account.businessProfile = { profileId: "p", version: 5, ready: false, profile: {}, platforms: [] };
    await page.getByRole("checkbox", { name: "我已核对本页填写的经营资料真实、准确" }).check();
    await page.getByRole("button", { name: "保存并进入工作台" }).click();
    await page.getByRole("alert").filter({ hasText: "经营资料已在其他地方更新，请重新读取后再保存。" }).waitFor();
    const [conflict] = sent("POST", "/api/business-profile");
    assert.equal(conflict.body.expectedVersion, 1);
    assert.deepEqual(Object.keys(conflict.body), [
      "expectedVersion",
      "requestId",
      "profile",
      "confirmedProfileFields",
      "platforms",
      "publicAddress",
    ]);
    assert.deepEqual(conflict.body.confirmedProfileFields, ["industry", "targetAudience", "primaryServices"]);

    // An edit draws a new request id; the conflict's reply is not replayed for it.
    delete account.businessProfile;
    await page.getByRole("checkbox", { name: "小红书" }).check();
    await page.getByRole("checkbox", { name: "我已核对本页填写的经营资料真实、准确" }).check();
    await page.getByRole("button", { name: "保存并进入工作台" }).click();
    await page.waitForURL((url) => url.pathname === "/home");
    const saved = sent("POST", "/api/business-profile").at(-1);
    assert.equal(saved.body.expectedVersion, 1);
    assert.notEqual(saved.body.requestId, conflict.body.requestId);
    assert.deepEqual(saved.body.platforms, ["douyin", "xiaohongshu"]);
    assert.equal(saved.status, 200);
    assert.equal(sent("POST", "/api/account/nickname").length >= 1, true);
  });
});
