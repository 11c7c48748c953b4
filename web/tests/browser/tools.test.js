// The direct tools of the built page in Chromium against the fake service: a tool found in the
// directory, filled and submitted; a submission whose reply was lost sent again under the same
// key; drafts saved after a pause, restored after a reload and copied away on a conflict; a
// screenshot job read, not sent again, after a reload; an oversized screenshot refused unsent.
// Each screen is checked with axe-core and photographed at both sizes.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { add_account } from "../../../tests/service/service_state.js";
import {
  ACCEPTED_CONSENT,
  assert_accessible,
  built_page_suite,
  DEMO,
  go,
  path_of,
  pause_page_clock,
  photograph,
  SCRIPT_TOOL,
  sign_in,
  style_of,
} from "./support.js";

const SHOTS = "/tmp/tools-shots";

const TOOLS = [
  SCRIPT_TOOL,
  {
    id: "P01",
    name: "账号健康度全面诊断",
    description: "根据你填写的账号主页、近期数据和平台通知，整理可能的问题及调整建议。",
    points: 30,
    allowed: true,
    enabled: true,
    generation: { available: true },
    fields: [{ name: "accountReference", label: "账号情况", type: "textarea", required: true }],
  },
  { id: "P13", name: "团购商品文案", description: "整理团购商品文案。", points: 10, allowed: false, enabled: true },
  { id: "C01", name: "低播放精准诊断", description: "分析播放低的原因。", points: 50, enabled: false },
];

describe("direct tools against the fake service", () => {
  const suite = built_page_suite();
  const { sent, set_account } = suite;

  // A member of the direct-tool mode with current consent, a complete store profile and the tools above.
  // With `clock`, the page runs on a clock the test can stop and move.
  async function member_at(path, { clock = false } = {}) {
    const id = await set_account({});
    await set_account({
      consent: ACCEPTED_CONSENT,
      expires: Date.now() + 30 * 86_400_000,
      status: { screenshotRecognition: true },
      me: {
        modules: TOOLS,
        profiles: [
          { id: `profile-${id}`, name: "老街花店", data: { industry: "花店", city: "成都", priceRange: "100元" } },
        ],
      },
    });
    const page = await suite.signed_in();
    if (clock) await page.clock.install();
    // The runtime status is read at start; read again signed in, it carries the account's settings.
    await page.reload();
    await page.locator(".app-shell").waitFor();
    if (path !== "/home") await go(page, path);
    return { page, id };
  }

  const topic = (page) => page.getByRole("textbox", { name: "视频主题 *" });
  const draft_status = (page) => page.locator(".draft-status");
  const tasks_of = (id) => suite.service.state.accounts.get(id).tasks ?? [];

  it("finds a tool by what is wanted, opens it from the directory, fills it and submits one task", async () => {
    const { page, id } = await member_at("/home");
    const directory = page.getByRole("region", { name: "工具目录" });
    await directory.getByRole("button", { name: /团购商品文案/ }).waitFor();
    assert.equal(await directory.getByRole("button", { name: /低播放精准诊断/ }).isDisabled(), true);
    assert.match(await directory.getByRole("button", { name: /团购商品文案/ }).innerText(), /当前账号未开通/);
    assert.match(await directory.getByRole("button", { name: /60秒口播脚本/ }).innerText(), /20 演练积分 \/ 次/);
    await assert_accessible(page, "home");
    await photograph(page, `${SHOTS}/home`);
    assert.equal(await style_of(page.locator(".cv-directory-tool").first(), "min-height"), "64px");
    assert.equal(await style_of(page.locator(".cv-directory-group h2").first(), "font-size"), "17px");

    await page.getByRole("searchbox", { name: "搜索工具" }).fill("帮我写口播");
    assert.deepEqual(await directory.locator(".cv-directory-tool strong").allInnerTexts(), ["60秒口播脚本"]);
    await page.getByRole("searchbox", { name: "搜索工具" }).fill("量子力学");
    await page.getByText("没有匹配的工具，请换个关键词。").waitFor();
    await page.getByRole("searchbox", { name: "搜索工具" }).fill("写口播");
    await directory.getByRole("button", { name: /60秒口播脚本/ }).click();

    await page.getByRole("heading", { name: "60秒口播脚本" }).waitFor();
    assert.equal(path_of(page), "/tools/P08");
    await draft_status(page).getByText("填写后自动保存").waitFor();
    assert.equal(await page.locator(".fixed-value").innerText(), "抖音");
    await topic(page).fill("母亲节花束预订");
    await draft_status(page).getByText("草稿已保存").waitFor();
    await assert_accessible(page, "tool page");
    await photograph(page, `${SHOTS}/tool-page`);
    assert.equal(await style_of(page.locator(".draft-status").first(), "font-size"), "13px");
    assert.equal(await style_of(page.locator(".tool-draft-fields").first(), "border-top-width"), "1px");
    assert.equal(
      await style_of(page.locator(".cv-steps li[aria-current] span").first(), "background-color"),
      "rgb(35, 75, 55)",
    );

    await page.getByRole("button", { name: "提交演练任务" }).click();
    await page.getByRole("heading", { name: "排队中" }).waitFor();
    const [submitted] = sent("POST", "/api/tasks");
    assert.deepEqual(Object.keys(submitted.body), ["moduleId", "expectedPoints", "profileId", "input", "kind", "idem"]);
    assert.deepEqual(submitted.body.input, { platform: "抖音", topic: "母亲节花束预订" });
    assert.equal(submitted.body.profileId, `profile-${id}`);
    assert.equal(tasks_of(id).length, 1);
    assert.equal(await page.getByRole("button", { name: /排队中，请稍候/ }).isDisabled(), true);
    await assert_accessible(page, "tool page with a task");
  });

  it("follows the task in the result panel: progress, the completed result, and a revision", async () => {
    const { page, id } = await member_at("/tools/P08");
    await draft_status(page).getByText("填写后自动保存").waitFor();
    await topic(page).fill("母亲节花束预订");
    await page.getByRole("button", { name: "提交演练任务" }).click();
    const panel = page.locator(".result-panel");
    await panel.getByRole("heading", { name: "正在排队，请稍候" }).waitFor();
    await panel.getByRole("button", { name: "取消本次生成" }).waitFor();

    const [task] = tasks_of(id);
    Object.assign(task, {
      status: "completed",
      result: "# 60秒口播脚本\n\n## 开场\n母亲节的花，提前三天订。",
      generation_origin: { mode: "simulation" },
    });
    await panel.getByRole("heading", { name: "生成结果" }).waitFor();
    await panel.getByText("演练成果", { exact: true }).waitFor();
    await panel.getByText("母亲节的花，提前三天订。").waitFor();
    assert.equal(await page.locator(".tool-input").isHidden(), true, "the form folds away beside the result");
    await assert_accessible(page, "tool page with a result");
    await photograph(page, `${SHOTS}/tool-result`);
    assert.match(await page.locator(".tool-layout").getAttribute("class"), /has-result/);

    await panel.getByRole("textbox", { name: "想修改哪里？" }).fill("再短一些");
    await panel.getByRole("button", { name: /生成修改版 · 20/ }).click();
    await panel.getByRole("heading", { name: "正在排队，请稍候" }).waitFor();
    const revision = sent("POST", "/api/tasks").at(-1).body;
    assert.equal(revision.kind, "revise");
    assert.equal(revision.sourceId, task.id);
    assert.deepEqual(revision.input, { instruction: "再短一些" });
  });

  it("cancels a queued task from the tool page and offers to generate it again", async () => {
    const { page } = await member_at("/tools/P08");
    await draft_status(page).getByText("填写后自动保存").waitFor();
    await topic(page).fill("周末插花课");
    await page.getByRole("button", { name: "提交演练任务" }).click();
    const panel = page.locator(".result-panel");
    await panel.getByRole("button", { name: "取消本次生成" }).click();
    await panel.getByRole("button", { name: "确认取消生成" }).click();
    await panel.getByRole("heading", { name: "已取消" }).waitFor();
    await panel.getByRole("button", { name: "用原内容重新生成" }).waitFor();
    assert.equal(sent("POST", "/api/tasks/cancel").length, 1);
    await assert_accessible(page, "tool page with a cancelled task");
  });

  it("sends an unchanged form again under the same key after a lost reply, making one task", async () => {
    const { page, id } = await member_at("/tools/P08");
    await draft_status(page).getByText("填写后自动保存").waitFor();
    await topic(page).fill("周末插花课");
    suite.service.script({ method: "POST", path: "/api/tasks", drop: "after" });
    await page.getByRole("button", { name: "提交演练任务" }).click();
    await page.getByText("暂未收到提交结果，任务可能已成功提交。请先到“我的成果”查看，避免重复操作。").waitFor();
    assert.equal(await topic(page).inputValue(), "周末插花课", "the form keeps its content");

    await page.getByRole("button", { name: "提交演练任务" }).click();
    await page.getByRole("heading", { name: "排队中" }).waitFor();
    const keys = sent("POST", "/api/tasks").map((request) => request.body.idem);
    assert.equal(keys.length, 2);
    assert.equal(keys[0], keys[1], "the resubmission carries the same key");
    assert.equal(tasks_of(id).length, 1, "the service made one task");
  });

  it("sends a changed form under a new key", async () => {
    const { page, id } = await member_at("/tools/P08");
    await draft_status(page).getByText("填写后自动保存").waitFor();
    await topic(page).fill("开业活动");
    suite.service.script({ method: "POST", path: "/api/tasks", drop: "before" });
    await page.getByRole("button", { name: "提交演练任务" }).click();
    await page.getByText(/暂未收到提交结果/).waitFor();
    await topic(page).fill("开业活动第二天");
    await page.getByRole("button", { name: "提交演练任务" }).click();
    await page.getByRole("heading", { name: "排队中" }).waitFor();
    const [first, second] = sent("POST", "/api/tasks");
    assert.notEqual(first.body.idem, second.body.idem);
    assert.equal(second.body.input.topic, "开业活动第二天");
    assert.equal(tasks_of(id).length, 1);
  });

  it("saves the draft 600 ms after the last keystroke and restores it after a reload", async () => {
    const { page } = await member_at("/tools/P08", { clock: true });
    await draft_status(page).getByText("填写后自动保存").waitFor();
    // The time of each draft save the page begins, on the page's clock, which stands still while
    // the keys are typed and moves only as far as the test takes it.
    await page.evaluate(() => {
      const begun = (window.draft_saves_begun = []);
      const fetch = window.fetch;
      window.fetch = (input, init) => {
        if (String(input).endsWith("/api/tool-draft") && init?.method === "POST") begun.push(Date.now());
        return fetch(input, init);
      };
    });
    await pause_page_clock(page);
    const typed_at = await page.evaluate(() => Date.now());
    await topic(page).pressSequentially("春");
    await draft_status(page).getByText("正在保存草稿…").waitFor();
    await page.clock.runFor(400);
    await topic(page).pressSequentially("季");
    await page.clock.runFor(600);
    await draft_status(page).getByText("草稿已保存").waitFor();
    // One save, begun 600 ms after the second key, none after the first.
    assert.deepEqual(await page.evaluate(() => window.draft_saves_begun), [typed_at + 400 + 600]);
    const saves = sent("POST", "/api/tool-draft");
    assert.equal(saves.length, 1, "one save for the whole burst of typing");
    assert.deepEqual(saves[0].body, {
      profileId: saves[0].body.profileId,
      moduleId: "P08",
      input: { platform: "抖音", topic: "春季" },
      sourceId: null,
      version: 0,
    });

    await page.reload();
    await draft_status(page).getByText("草稿已保存").waitFor();
    assert.equal(await topic(page).inputValue(), "春季");
  });

  it("offers to copy the form and read the latest draft when it changed elsewhere", async () => {
    const { page, id } = await member_at("/tools/P08");
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await draft_status(page).getByText("填写后自动保存").waitFor();
    suite.service.state.tool_drafts.set(`${id}:profile-${id}:P08`, {
      input: { topic: "另一台电脑写的" },
      sourceId: null,
      version: 4,
    });
    await topic(page).fill("这台电脑写的");
    await draft_status(page).getByText("草稿尚未保存").waitFor();
    await page
      .getByRole("alert")
      .getByText(/草稿尚未保存：这份草稿已在另一台设备更新/)
      .waitFor();
    await assert_accessible(page, "draft conflict");
    await photograph(page, `${SHOTS}/draft-conflict`);

    await page.getByRole("button", { name: "复制当前内容并读取最新草稿" }).click();
    await draft_status(page).getByText("草稿已保存").waitFor();
    assert.equal(await topic(page).inputValue(), "另一台电脑写的");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "视频主题：这台电脑写的\n\n发布平台：抖音");
  });

  it("lets the next account sign out after the session ended over a draft that could not be saved", async () => {
    const { page } = await member_at("/tools/P08");
    await draft_status(page).getByText("填写后自动保存").waitFor();
    suite.service.script({ method: "POST", path: "/api/tool-draft", status: 503, body: { error: "服务暂时繁忙" } });
    await topic(page).fill("旧账号没存上的");
    await draft_status(page).getByText("草稿尚未保存").waitFor();
    // The service ends the session; another member signs in on the same page.
    suite.service.state.sessions.clear();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    const other = "13900000000";
    add_account(suite.service.state, { phone: other, password: DEMO.password, username: other, name: "第二家店" });
    await set_account({ consent: ACCEPTED_CONSENT }, other);
    await sign_in(page, { phone: other });
    await page.locator(".app-shell .user strong").filter({ hasText: "第二家店" }).waitFor();

    await page.getByRole("button", { name: "退出登录" }).click();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    assert.equal(path_of(page), "/login");
    assert.equal(sent("POST", "/api/logout").length, 1);
    assert.equal(await page.getByText(/登录账号已变更/).count(), 0);
    assert.equal(sent("POST", "/api/tool-draft").length, 1, "nothing of the former account was sent again");
  });

  it("reads a screenshot job whose upload reply was lost after a reload, without uploading again", async () => {
    const { page } = await member_at("/tools/P01");
    const entry = page.getByRole("region", { name: "账号主页和近期情况截图识别" });
    await entry.waitFor();
    await entry.getByLabel("选择账号主页和近期情况截图").setInputFiles({
      name: "shot.png",
      mimeType: "image/png",
      buffer: Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 4]),
    });
    suite.service.script({ method: "POST", path: "/api/screenshots", drop: "after" });
    await entry.getByRole("button", { name: "识别截图文字" }).click();
    await entry.getByText(/请先读取本次结果，不要重复识别。$/).waitFor();
    await assert_accessible(page, "screenshot entry");
    await photograph(page, `${SHOTS}/screenshot-entry`);

    await page.reload();
    await entry.getByText("本次请求已记录，可读取结果；不会重复识别。").waitFor();
    assert.equal(await entry.getByLabel("选择账号主页和近期情况截图").count(), 0, "no second upload is offered");
    await entry.getByRole("button", { name: "读取本次识别结果" }).click();
    await entry.getByText("识别完成，请核对文字。").waitFor();
    await entry.getByText("第二行的数字看不清，请核对。").waitFor();
    assert.equal(await entry.getByRole("textbox", { name: "核对截图识别文字" }).inputValue(), "截图里的文字（8 字节）");
    await entry.getByRole("button", { name: "已核对，追加到填写内容" }).click();
    const paste = page.getByRole("textbox", { name: "直接粘贴已有账号说明" });
    assert.equal(await paste.inputValue(), "截图里的文字（8 字节）");
    assert.equal(sent("POST", "/api/screenshots").length, 1);
    const [read] = sent("GET", "/api/screenshots");
    assert.equal(read.path, sent("POST", "/api/screenshots")[0].path, "the read names the uploaded job");
    await draft_status(page).getByText("草稿已保存").waitFor();
    const saved = sent("POST", "/api/tool-draft").at(-1);
    assert.equal(
      saved.body.input.accountReference,
      "【账号资料分项填写】\n\n【直接粘贴或截图识别的文字】\n截图里的文字（8 字节）",
    );
  });

  it("refuses a screenshot of 4 MiB and one byte before sending it", async () => {
    const { page } = await member_at("/tools/P01");
    const entry = page.getByRole("region", { name: "账号主页和近期情况截图识别" });
    await entry.getByLabel("选择账号主页和近期情况截图").setInputFiles({
      name: "big.png",
      mimeType: "image/png",
      buffer: Buffer.alloc(4 * 1024 * 1024 + 1),
    });
    await entry.getByRole("button", { name: "识别截图文字" }).click();
    await entry.getByText("请选择不超过4MB的PNG或JPEG截图。").waitFor();
    assert.equal(sent("POST", "/api/screenshots").length, 0);
    assert.equal(await page.evaluate(() => sessionStorage.length), 0, "no job was stored");
  });
});
