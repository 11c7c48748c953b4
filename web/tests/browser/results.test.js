// Results of the built page in Chromium against the fake service: a task followed from queued to
// completed, a cancellation, a retry whose reply was lost checked rather than sent again, a
// revision, a hand-off into the next tool's draft after review, exports, and the history with its
// search, filter, pages and an entry that completes while shown. Each screen is checked with
// axe-core and photographed at both sizes. A result nested far too deep, or of one very long line,
// opens as its text, drawn a part at a time.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, it } from "node:test";
import {
  ACCEPTED_CONSENT,
  assert_accessible,
  built_page_suite,
  go,
  page_requests_answered,
  path_of,
  pause_page_clock,
  photograph,
  SCRIPT_RESULT,
  script_task as task,
  SCRIPT_TOOL,
  sign_in,
  style_of,
} from "./support.js";

const SHOTS = "/tmp/results-shots";
const HOUR = 3_600_000;

const TOOLS = [
  SCRIPT_TOOL,
  {
    id: "P09",
    name: "分镜拍摄方案",
    points: 20,
    allowed: true,
    enabled: true,
    generation: { available: true },
    fields: [
      { name: "script", label: "口播稿", type: "textarea", required: true },
      { name: "style", label: "拍摄风格", type: "text" },
    ],
  },
];

describe("results against the fake service", () => {
  const suite = built_page_suite();
  const { sent, set_account } = suite;

  // A member with current consent, a complete store profile, the tools above and `tasks`. With
  // `clock`, the page's clock is installed before the shell starts its timers, so the test can stop them.
  async function member_at(path, tasks = [], { clock = false } = {}) {
    const id = await set_account({});
    await set_account({
      consent: ACCEPTED_CONSENT,
      expires: Date.now() + 30 * 86_400_000,
      // The business profile the shell selects for the account is "profile-" + its id.
      tasks: tasks.map((entry) => ({ ...entry, profile_id: `profile-${id}` })),
      me: {
        modules: TOOLS,
        profiles: [
          { id: `profile-${id}`, name: "老街花店", data: { industry: "花店", city: "成都", priceRange: "100元" } },
        ],
      },
    });
    const page = await suite.open("/login");
    if (clock) await page.clock.install();
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    await go(page, path);
    return { page, id };
  }

  const tasks_of = (id) => suite.service.state.accounts.get(id).tasks ?? [];

  it("follows a task from the queue to its result, which it keeps reading", async () => {
    // The task moves on only when the test takes its step, so each state is checked while shown.
    const steps = [{ status: "running" }, { status: "completed", result: SCRIPT_RESULT }];
    const { page } = await member_at("/results/t-run", [
      task({ id: "t-run", status: "queued", held: true, advance: steps }),
    ]);
    await page.getByRole("heading", { name: "正在排队，请稍候" }).waitFor();
    assert.equal(await page.locator(".cv-result-meta .tag").innerText(), "排队中");
    suite.service.take_step("t-run");
    await page.getByRole("heading", { name: "正在生成，请稍候" }).waitFor();
    assert.equal(await page.locator(".cv-result-meta .tag").innerText(), "正在生成");
    await assert_accessible(page, "progress");
    await photograph(page, `${SHOTS}/progress`);

    suite.service.take_step("t-run");
    await page.getByRole("heading", { name: "60秒口播脚本", level: 1 }).waitFor();
    await page.getByText("AI 生成 · 内容请结合实际情况核对").waitFor();
    await page.locator(".cv-result-meta .tag", { hasText: "已完成" }).waitFor();
    assert.equal(await page.getByRole("heading", { name: "修改这份结果" }).isVisible(), true);
    const shown_from = suite.service.requests.length;
    await suite.service.wait_for_request(
      (request) =>
        request.method === "GET" &&
        request.pathname === "/api/task" &&
        suite.service.requests.indexOf(request) >= shown_from,
    );
    await assert_accessible(page, "result");
    await photograph(page, `${SHOTS}/result`);
    assert.equal(await style_of(page.locator(".result-origin").first(), "font-size"), "13px");
    assert.equal(await style_of(page.locator(".revision-form").first(), "border-radius"), "12px");
  });

  it("cancels a running task after a confirmation and shows the failed poll's callout", async () => {
    const { page } = await member_at("/results/t-c", [task({ id: "t-c", status: "running" })]);
    await page.getByRole("button", { name: "取消本次生成" }).click();
    await page.getByText("确认取消这次生成？", { exact: false }).waitFor();
    await page.getByRole("button", { name: "继续等待" }).click();
    await page.getByRole("button", { name: "取消本次生成" }).click();

    suite.service.script({ method: "GET", path: "/api/task", status: 503, body: { error: "维护中" }, times: 2 });
    await page.getByText("进度暂未更新，原任务状态以最新读取为准，请勿重复提交。").waitFor();
    await page.getByRole("heading", { name: "暂时无法读取进度" }).waitFor();
    await assert_accessible(page, "stale progress");
    await photograph(page, `${SHOTS}/stale-progress`);
    // The next poll reads the task again and takes the callout away.
    await page.getByText("进度暂未更新", { exact: false }).waitFor({ state: "detached" });

    await page.getByRole("button", { name: "取消本次生成" }).click();
    await page.getByRole("button", { name: "确认取消生成" }).click();
    await page.locator(".cv-result-meta .tag", { hasText: "已取消" }).waitFor();
    const [cancel] = sent("POST", "/api/tasks/cancel");
    assert.deepEqual(cancel.body, { id: "t-c" });
    await page.getByRole("button", { name: "用原内容重新生成" }).waitFor();
  });

  it("reads the task, the task list and the account after a cancellation, and shows a failed read", async () => {
    const { page } = await member_at("/results/t-cr", [task({ id: "t-cr", status: "running" })], { clock: true });
    await page.getByRole("heading", { name: "正在生成，请稍候" }).waitFor();
    // The shell's and the result's polls stand still, so every read below is the cancellation's own.
    await pause_page_clock(page);
    const road = new Set(["POST /api/tasks/cancel", "GET /api/task", "GET /api/tasks", "GET /api/me"]);
    const road_since = (first) =>
      suite.service.requests
        .slice(first)
        .map((entry) => `${entry.method} ${entry.pathname}`)
        .filter((entry) => road.has(entry));

    // The service accepts the cancellation but still shows the task running, and the task list
    // cannot be read.
    suite.service.script({ method: "POST", path: "/api/tasks/cancel", status: 200, body: { ok: true } });
    suite.service.script({ method: "GET", path: "/api/tasks", status: 503, body: { error: "维护中" } });
    const before = suite.service.requests.length;
    await page.getByRole("button", { name: "取消本次生成" }).click();
    await page.getByRole("button", { name: "确认取消生成" }).click();
    await page.getByRole("alert").filter({ hasText: "取消结果尚未确认，请重新读取进度后核对。" }).waitFor();
    assert.deepEqual(road_since(before), ["POST /api/tasks/cancel", "GET /api/task", "GET /api/tasks"]);
    assert.equal(await page.getByRole("button", { name: "确认取消生成" }).isEnabled(), true);

    // Once the list reads again, a second cancellation goes all the way, the account read last.
    const again = suite.service.requests.length;
    await page.getByRole("button", { name: "确认取消生成" }).click();
    await page.locator(".cv-result-meta .tag", { hasText: "已取消" }).waitFor();
    await suite.service.wait_for_request(
      (request) => request.pathname === "/api/me" && suite.service.requests.indexOf(request) >= again,
    );
    assert.deepEqual(road_since(again), ["POST /api/tasks/cancel", "GET /api/task", "GET /api/tasks", "GET /api/me"]);
  });

  it("checks a retry whose reply was lost instead of sending it again, also after a reload", async () => {
    const { page, id } = await member_at("/results/t-f", [task({ id: "t-f", status: "failed", error: "生成超时" })]);
    await page.getByText("生成超时", { exact: false }).waitFor();
    suite.service.script({ method: "POST", path: "/api/tasks/retry", drop: "after" });
    await page.getByRole("button", { name: "用原内容重新生成" }).click();
    await page.getByRole("heading", { name: "这次重试结果待确认" }).waitFor();
    await assert_accessible(page, "retry check");
    await photograph(page, `${SHOTS}/retry-check`);

    await page.reload();
    await page.getByRole("heading", { name: "这次重试结果待确认" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "用原内容重新生成" }).count(), 0);
    await page.getByRole("button", { name: "核对这次重试" }).click();
    const retry = tasks_of(id).find((entry) => entry.retry_of === "t-f");
    await page.waitForURL(`**/results/${retry.id}`);
    await page.getByRole("heading", { name: "正在排队，请稍候" }).waitFor();
    assert.equal(sent("POST", "/api/tasks/retry").length, 1, "the retry was sent once");
    assert.equal(await page.evaluate(() => sessionStorage.length), 0, "the mark is gone");

    await page.getByRole("button", { name: "查看原稿与修改版本" }).click();
    await page.getByText("共 2 条记录").waitFor();
    await page.getByText("记录2 · 重新生成 · 排队中").waitFor();
    await page.getByRole("button", { name: "重试自记录1" }).click();
    await page.waitForURL("**/results/t-f");
  });

  it("submits a revision and opens it; hands the script to the next tool's draft after review", async () => {
    const { page, id } = await member_at("/results/t-s", [
      task({
        id: "t-s",
        result_data: { type: "script", output: { script: "先看花茎，再看花瓣。" } },
      }),
    ]);
    await page.getByRole("textbox", { name: "想修改哪里？" }).fill("语气再亲切一些");
    await page.getByRole("button", { name: /生成修改版 · 20/ }).click();
    const revision = await suite.service.wait_for_request(
      (request) => request.method === "POST" && request.pathname === "/api/tasks",
    );
    assert.deepEqual(Object.keys(revision.body), [
      "moduleId",
      "expectedPoints",
      "profileId",
      "kind",
      "sourceId",
      "input",
      "idem",
    ]);
    const created = tasks_of(id).find((entry) => entry.kind === "revise");
    await page.waitForURL(`**/results/${created.id}`);
    await page.getByRole("heading", { name: "正在排队，请稍候" }).waitFor();

    // The next tool already holds a draft of the member's own: the hand-off asks first.
    suite.service.state.tool_drafts ??= new Map();
    suite.service.state.tool_drafts.set([id, `profile-${id}`, "P09"].join(":"), {
      input: { script: "我自己写的稿子" },
      sourceId: null,
      version: 3,
    });
    await page.goBack();
    await page.waitForURL("**/results/t-s");
    await page.getByRole("button", { name: "下一步：分镜拍摄方案" }).click();
    const dialog = page.getByRole("dialog", { name: "分镜拍摄方案已有草稿" });
    await dialog.waitFor();
    assert.equal(
      await dialog
        .getByRole("button", { name: "保留已有草稿" })
        .evaluate((button) => button === document.activeElement),
      true,
    );
    await dialog.getByText("查看已有草稿").click();
    await dialog.getByText("我自己写的稿子", { exact: false }).waitFor();
    await assert_accessible(page, "hand-off review");
    await dialog.getByRole("button", { name: "确认替换并进入工具" }).click();
    await page.waitForURL("**/tools/P09");
    const script = page.getByRole("textbox", { name: "口播稿 *" });
    await page.waitForFunction((box) => box.value === "先看花茎，再看花瓣。", await script.elementHandle());
    await suite.received("POST", "/api/tool-draft", { answered: true });
    const saved = suite.service.state.tool_drafts.get([id, `profile-${id}`, "P09"].join(":"));
    assert.equal(saved.input.script, "先看花茎，再看花瓣。");
    assert.equal(saved.sourceId, "t-s");
  });

  it("downloads the text export in the browser, and reports a refused export through the error line", async () => {
    const { page } = await member_at("/results/t-e", [task({ id: "t-e" })]);
    await page.getByText("AI 生成", { exact: false }).waitFor();
    const actions = page.locator(".result-actions").last();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      actions.getByRole("button", { name: "TXT" }).click(),
    ]);
    assert.equal(download.suggestedFilename(), "我的成果.txt");
    assert.equal(readFileSync(await download.path(), "utf8"), SCRIPT_RESULT);
    await actions.getByText("已发起下载，请在浏览器下载列表中查看。").waitFor();

    suite.service.script({
      method: "GET",
      path: "/api/export",
      status: 409,
      body: { error: "成果尚未完成，暂不能导出。" },
    });
    await actions.getByRole("button", { name: "Word" }).click();
    await page.getByRole("alert").getByText("成果尚未完成，暂不能导出。").waitFor();
  });

  it("searches, filters and pages the history; an entry in progress completes while shown", async () => {
    const tasks = Array.from({ length: 12 }, (_, index) =>
      task({ id: `t-h${index}`, created: Date.now() - (index + 2) * HOUR, input: { topic: `话题${index}` } }),
    );
    tasks.unshift(
      task({ id: "t-live", status: "running", created: Date.now(), held: true, advance: [{ status: "completed" }] }),
      task({ id: "t-bad", status: "failed", created: Date.now() - HOUR / 2, module_id: "P09" }),
    );
    const { page } = await member_at("/results", tasks, { clock: true });
    await page.getByRole("heading", { name: "我的成果", level: 1 }).waitFor();
    await page.getByText("共 14 条记录").waitFor();
    const list = page.locator(".history-results");
    assert.equal(await list.locator("button").count(), 10);
    assert.equal(await list.locator("button").first().locator(".tag").innerText(), "正在生成");
    assert.match(await list.locator("button").first().locator("small").innerText(), /老街花店 · 任务记录$/);
    assert.equal(
      await list.locator("button", { hasText: "分镜拍摄方案" }).locator(".tag.danger").innerText(),
      "未完成",
    );
    await assert_accessible(page, "history");
    await photograph(page, `${SHOTS}/history`);
    assert.equal(await style_of(page.locator(".history-results > button").first(), "min-height"), "88px");
    assert.equal(await style_of(page.locator(".tools-toolbar").first(), "border-radius"), "14px");

    // The running entry completes: the list reads itself again 5 seconds after it was read.
    suite.service.take_step("t-live");
    await page.clock.fastForward(5_000);
    await list.locator("button").first().locator(".tag", { hasText: "已完成" }).waitFor();

    await page.getByRole("button", { name: "下一页" }).click();
    await page.getByText("第 2 / 2 页").waitFor();
    assert.equal(await list.locator("button").count(), 4);

    // The page's clock moves only as the test says while the search is typed: 200 ms between two
    // keys are no pause, 250 ms after the last are.
    await pause_page_clock(page);
    const before = sent("GET", "/api/history").length;
    const search = page.getByRole("searchbox", { name: "搜索成果" });
    await search.pressSequentially("话");
    await page.clock.runFor(200);
    await search.pressSequentially("题1");
    await page.clock.runFor(250);
    await page.clock.resume();
    await page.getByText("共 3 条记录").waitFor();
    await page_requests_answered(page);
    const searches = sent("GET", "/api/history").slice(before);
    assert.equal(searches.length, 1, "one request per pause in typing");
    assert.equal(searches[0].path, "/api/history?query=%E8%AF%9D%E9%A2%981&status=all&page=1");

    await page.getByRole("button", { name: "清除" }).click();
    await page.getByText("共 14 条记录").waitFor();
    await page.getByRole("button", { name: "成果状态" }).click();
    await page.getByRole("group", { name: "成果状态选项" }).getByRole("button", { name: "未完成" }).click();
    await page.getByText("共 1 条记录").waitFor();
    await page.getByRole("searchbox", { name: "搜索成果" }).fill("没有这种");
    await page.getByText("没有找到符合条件的成果，请更换关键词或状态。").waitFor();

    await page.getByRole("button", { name: "清除" }).click();
    await list.locator("button", { hasText: "分镜拍摄方案" }).click();
    await page.waitForURL("**/results/t-bad");
    await page.getByRole("button", { name: "返回我的成果" }).click();
    assert.equal(path_of(page), "/results");
  });

  it("says a result that is not text cannot be shown, and opens a good one next without a reload", async () => {
    const { page } = await member_at("/results/t-number", [
      task({ id: "t-number", result: 42 }),
      task({ id: "t-good", created: Date.now() - 2 * HOUR }),
    ]);
    await page.getByText("成果内容格式不正确，暂时无法显示。").waitFor();
    await page.getByRole("heading", { name: "60秒口播脚本", level: 1 }).waitFor();
    assert.equal(await page.locator(".cv-result-meta .tag").innerText(), "已完成");
    assert.equal(await page.getByText("此页面暂时无法显示，请重新加载。").count(), 0);

    await go(page, "/results/t-good");
    await page.getByText("今天教你挑花。", { exact: true }).waitFor();
    assert.equal(await page.getByText("成果内容格式不正确，暂时无法显示。").count(), 0);
    assert.equal(await page.getByRole("alert").count(), 0);
  });

  it("opens a list nested 5,000 deep and a line of 2,000,000 characters as their text, a part at a time", async () => {
    const line = "门店客流与复购需要持续跟进，**重点**核对价格与库存。".repeat(74_000) + "末行";
    for (const text of ["- ".repeat(5_000) + "末行", line]) {
      const { page } = await member_at("/results", [task({ id: "t-deep", result: text })]);
      await go(page, "/results/t-deep");
      await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
      // The reader goes to the end at once: the last line is drawn there, as the text it is.
      await page.evaluate(() => {
        const scroller = document.querySelector(".main-shell");
        scroller.scrollTop = scroller.scrollHeight;
      });
      await page.locator(".cv-result-body .markdown").getByText(/末行$/).waitFor();
      assert.equal(await page.locator(".cv-result-body li, .cv-result-body strong").count(), 0);
      // A long text has only the part near the screen drawn: a small share of it, not all at once.
      const drawn = await page.evaluate(() => document.querySelector(".cv-result-body .markdown").textContent.length);
      if (text === line)
        assert.ok(drawn > 0 && drawn < text.length / 10, `${drawn} of ${text.length} characters drawn`);
      else assert.equal(drawn, text.length);
    }
  });
});
