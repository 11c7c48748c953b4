// The screens as the stylesheet draws them, in Chromium against the fake service at 1180 x 800 and
// 375 x 740: where the course messages stand on both member homes, the styles of the in-page index,
// the staff badge, the result meta row, the content-task balance panel and the stale-progress
// callout, the submit spinner, the crowded rows of the question card and the scope bar, and axe-core
// (WCAG 2.1 A and AA) on every view of every role. Screenshots go to web/test-results/screens.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { before, describe, it } from "node:test";
import {
  ACCEPTED_CONSENT,
  assert_accessible,
  built_page_suite,
  DESKTOP,
  go,
  PHONE,
  photograph,
  script_task,
  SCRIPT_TOOL,
  sign_in,
  style_of,
  web_root,
} from "./support.js";

const SHOTS = join(web_root, "test-results", "screens");
const WCAG_21 = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];
const SIZES = [
  ["1180x800", DESKTOP],
  ["375x740", PHONE],
];
const HOUR = 3_600_000;

// One guidance message, so that the course-message panel has something to show.
const INBOX = {
  sessions: [],
  guidance: [
    {
      id: "guidance-1",
      enrollment_id: "enr-demo",
      followup_id: "followup-1",
      course: "短视频起号21天陪跑",
      created: Date.now() - HOUR,
      question: "这周拍了几条视频？",
    },
  ],
};

const COMPLETED_TASK = script_task({ id: "t-done", result: "# 60秒口播脚本\n\n今天教你挑花。" });

/** The elements stand one below the other on screen, each wholly under the one before. */
async function assert_stacked(page, selectors) {
  const boxes = [];
  for (const selector of selectors) {
    const box = await page.locator(selector).first().boundingBox();
    assert.ok(box, `${selector} is shown`);
    boxes.push(box);
  }
  for (let index = 1; index < boxes.length; index += 1) {
    const above = boxes[index - 1];
    assert.ok(boxes[index].y >= above.y + above.height, `${selectors[index]} stands below ${selectors[index - 1]}`);
  }
}

describe("the screens as the stylesheet draws them", () => {
  const suite = built_page_suite();

  before(() => mkdirSync(SHOTS, { recursive: true }));

  // A member with current consent and membership, a store profile, the script tool and `fields`,
  // signed in at the desktop size with the course messages answered by `INBOX`.
  async function member(fields = {}, { tasks = [] } = {}) {
    const id = await suite.set_account({});
    await suite.set_account({
      consent: ACCEPTED_CONSENT,
      expires: Date.now() + 30 * 86_400_000,
      tasks: tasks.map((task) => ({ ...task, profile_id: `profile-${id}` })),
      ...fields,
      me: {
        modules: [SCRIPT_TOOL],
        profiles: [
          { id: `profile-${id}`, name: "老街花店", data: { industry: "花店", city: "成都", priceRange: "100元" } },
        ],
        ...fields.me,
      },
    });
    const page = await suite.open("/login", { viewport: DESKTOP });
    await page.route("**/api/learning-inbox", (route) => route.fulfill({ json: INBOX }));
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    return page;
  }

  it("the direct-tool home shows the course messages between the directory and the recent results", async () => {
    const page = await member({}, { tasks: [COMPLETED_TASK] });
    await page.locator(".learning-inbox").getByText("助教给你的指导").waitFor();
    await page.locator(".cv-recent .result-list button").first().waitFor();
    for (const [, size] of SIZES) {
      await page.setViewportSize(size);
      await assert_stacked(page, [".cv-directory", ".learning-inbox", ".cv-recent"]);
    }
    await assert_accessible(page, "the direct-tool home", { only: WCAG_21 });
    await photograph(page, join(SHOTS, "direct-home"));
  });

  it("the guided home shows the panels between the overview and the tools, and styles the balances", async () => {
    const page = await member({
      me: { newTaskRoute: "prompt-r1", notices: [{ id: "notice-1", title: "本周六系统维护" }] },
      guided: { balances: { trialRemaining: 0, workflowRemaining: 2, serviceRemaining: { "M04-01": 4 } } },
    });
    await page.locator(".learning-inbox").getByText("助教给你的指导").waitFor();
    await page.getByRole("region", { name: "需要处理的事项" }).getByText("本周六系统维护").waitFor();
    const balances = page.getByRole("region", { name: "新内容任务次数与服务" });
    await balances.locator(".r1-service-balances").waitFor();
    for (const [, size] of SIZES) {
      await page.setViewportSize(size);
      await assert_stacked(page, [
        ".cv-home-overview",
        ".r1-home-needs",
        ".r1-balance-summary",
        ".learning-inbox",
        ".cv-tool-section",
        ".cv-recent",
      ]);
      const item = balances.locator(".r1-balance-items > span").first();
      assert.equal(await style_of(balances.locator(".r1-balance-items"), "display"), "grid");
      assert.equal(await style_of(balances.locator(".r1-balance-items"), "row-gap"), "10px");
      assert.equal(await style_of(item, "display"), "flex");
      assert.equal(await style_of(item, "background-color"), "rgb(251, 252, 248)");
      assert.equal(await style_of(item, "border-top-color"), "rgb(220, 229, 217)");
      assert.equal(await style_of(item, "border-radius"), "8px");
      assert.equal(await style_of(item, "padding-top"), "12px");
      assert.equal(await style_of(item, "font-size"), "13px");
      assert.equal(await style_of(item.locator("strong"), "color"), "rgb(45, 85, 56)");
      assert.equal(await style_of(item.locator("strong"), "font-size"), "17px");
      assert.equal(await item.textContent(), "剩余体验 0");
      const services = balances.locator(".r1-service-balances");
      assert.equal(await style_of(services, "margin-top"), "18px");
      assert.equal(await style_of(services.locator("h3"), "font-size"), "14px");
      const row = services.locator("> div").first();
      assert.equal(await style_of(row, "display"), "flex");
      assert.equal(await style_of(row, "border-top-color"), "rgb(228, 234, 225)");
      assert.equal(await style_of(row, "font-size"), "13px");
      assert.equal(await style_of(row.locator("strong"), "flex-shrink"), "0");
      assert.equal(await style_of(balances.locator("> p"), "color"), "rgb(99, 117, 105)");
    }
    await assert_accessible(page, "the guided home", { only: WCAG_21 });
    await photograph(page, join(SHOTS, "guided-home"));
  });

  it("the in-page index of a long page is a pale box with its own summary and buttons", async () => {
    const page = await member();
    await go(page, "/membership");
    const index = page.locator(".cv-page-sections");
    await index.waitFor();
    for (const [name, size] of SIZES) {
      await page.setViewportSize(size);
      assert.equal(await style_of(index, "background-color"), "rgb(252, 252, 248)");
      assert.equal(await style_of(index, "border-top-color"), "rgb(223, 229, 214)");
      assert.equal(await style_of(index, "border-radius"), "12px");
      assert.equal(await style_of(index, "padding-top"), "0px");
      assert.equal(await style_of(index, "margin-bottom"), size === PHONE ? "20px" : "24px");
      const summary = index.locator("summary");
      assert.equal(await style_of(summary, "color"), "rgb(70, 97, 60)");
      assert.equal(await style_of(summary, "font-size"), "14px");
      assert.equal(await style_of(summary, "min-height"), "48px");
      assert.equal(await style_of(summary.locator("span"), "color"), "rgb(118, 129, 105)");
      assert.equal(await style_of(summary.locator("span"), "font-size"), "12px");
      if (!(await index.evaluate((element) => element.open))) await summary.click();
      const nav = index.getByRole("navigation", { name: "页内定位" });
      assert.equal(await style_of(nav, "display"), size === PHONE ? "grid" : "flex");
      const button = nav.getByRole("button").first();
      assert.equal(await style_of(button, "background-color"), "rgb(239, 243, 230)");
      assert.equal(await style_of(button, "color"), "rgb(73, 96, 61)");
      assert.equal(await style_of(button, "font-size"), size === PHONE ? "12px" : "13px");
      assert.equal(await style_of(button, "min-height"), "44px");
      await page.screenshot({ path: join(SHOTS, `page-sections-${name}.png`) });
    }
    await assert_accessible(page, "the membership page", { only: WCAG_21 });
  });

  // A shadow on every panel cost about a third of the drawing of a view's first frame in the
  // application's engine, where one as faint as the panels had could not be seen.
  it("the panels of a page draw no shadow", async () => {
    const page = await member();
    await go(page, "/membership");
    await page
      .locator(".credit-history")
      .getByText(/^共 \d+ 条记录$/)
      .waitFor();
    const shadows = await page
      .locator(".workspace .panel")
      .evaluateAll((panels) => panels.map((panel) => getComputedStyle(panel).boxShadow));
    assert.ok(shadows.length >= 5, `only ${shadows.length} panels on the membership page`);
    assert.deepEqual(new Set(shadows), new Set(["none"]));
  });

  it("the staff top bar ends in the small badge", async () => {
    await suite.set_account({ role: "technical", consent: ACCEPTED_CONSENT });
    const page = await suite.signed_in({ viewport: DESKTOP });
    const badge = page.locator(".topbar .review-badge");
    await badge.waitFor();
    for (const [, size] of SIZES) {
      await page.setViewportSize(size);
      assert.equal(await style_of(badge, "color"), "rgb(107, 135, 141)");
      assert.equal(await style_of(badge, "font-size"), size === PHONE ? "10px" : "11px");
    }
    await photograph(page, join(SHOTS, "staff-home"));
  });

  it("an open result's meta row, and the stale-progress callout while the task cannot be read", async () => {
    const queued = { ...COMPLETED_TASK, id: "t-wait", status: "queued", result: "" };
    const page = await member({}, { tasks: [queued] });
    await go(page, "/results/t-wait");
    const meta = page.locator(".cv-result-meta");
    await meta.locator(".tag", { hasText: "排队中" }).waitFor();
    suite.service.script({ method: "GET", path: "/api/task", status: 503, body: { error: "维护中" }, times: 1000 });
    const callout = page.locator(".r1-callout", { hasText: "进度暂未更新，原任务状态以最新读取为准，请勿重复提交。" });
    await callout.waitFor();
    for (const [, size] of SIZES) {
      await page.setViewportSize(size);
      assert.equal(await style_of(meta, "display"), "flex");
      assert.equal(await style_of(meta, "justify-content"), "space-between");
      assert.equal(await style_of(meta, "align-items"), "center");
      assert.equal(await style_of(meta, "column-gap"), "16px");
      assert.equal(await style_of(meta.locator(".back"), "margin-top"), "0px");
      assert.equal(await style_of(meta.locator(".back"), "margin-bottom"), "0px");
      assert.equal(await style_of(callout, "background-color"), "rgb(245, 247, 241)");
      assert.equal(await style_of(callout, "border-left-width"), "3px");
      assert.equal(await style_of(callout, "border-left-style"), "solid");
      assert.equal(await style_of(callout, "border-left-color"), "rgb(141, 155, 121)");
      assert.equal(await style_of(callout, "padding-top"), "16px");
      assert.equal(await style_of(callout, "margin-top"), "18px");
    }
    await assert_accessible(page, "a result whose progress is stale", { only: WCAG_21 });
    await photograph(page, join(SHOTS, "result-stale"));
  });

  it("the submit button turns while the task is submitted and while it runs", async () => {
    const page = await member();
    await go(page, "/tools/P08");
    await page.getByRole("textbox", { name: "视频主题 *" }).fill("母亲节花束预订");
    // The submission's reply is held until its button has been looked at.
    let release;
    suite.service.script({ method: "POST", path: "/api/tasks", until: new Promise((resolve) => (release = resolve)) });
    await page.getByRole("button", { name: "提交演练任务" }).click();
    const submitting = page.getByRole("button", { name: "正在提交，请稍候" });
    await submitting.waitFor();
    assert.equal(await style_of(submitting.locator(".button-spinner"), "animation-name"), "spin");
    release();
    const waiting = page.getByRole("button", { name: "排队中，请稍候" });
    await waiting.waitFor();
    assert.equal(await style_of(waiting.locator(".button-spinner"), "animation-name"), "spin");
    assert.equal(await waiting.isDisabled(), true);
  });

  it("the scope bar keeps the positioning state apart from the profile check", async () => {
    const page = await member({ me: { newTaskRoute: "prompt-r1" } });
    await go(page, "/prompt-r1");
    const state = page.getByText(/^定位(已|待)确认$/);
    await state.waitFor();
    const check = page.getByRole("button", { name: "核对门店资料" });
    const [state_box, check_box] = [await state.boundingBox(), await check.boundingBox()];
    assert.ok(
      check_box.y >= state_box.y + state_box.height || check_box.x - (state_box.x + state_box.width) >= 8,
      "the profile check does not run on from the positioning state",
    );
    await photograph(page, join(SHOTS, "guided-scope"));
  });

  it("the question card gives its actions a row below the confirmation box", async () => {
    const page = await member({ me: { newTaskRoute: "prompt-r1" } });
    await go(page, "/conversations/");
    await page.getByRole("textbox", { name: "描述你的任务" }).fill("帮我做首次定位");
    await page.getByRole("button", { name: "发送需求" }).click();
    const card = page.getByRole("form", { name: "当前追问" });
    await card.waitFor();
    const check = card.getByRole("checkbox", { name: "我已逐项核对以上真实资料并同意保存" });
    const save = card.getByRole("button", { name: "确认并保存门店资料" });
    const revise = card.getByRole("button", { name: "继续修改门店资料" });
    for (const [, size] of SIZES) {
      await page.setViewportSize(size);
      const label = await check.locator("xpath=..").boundingBox();
      const [save_box, revise_box] = [await save.boundingBox(), await revise.boundingBox()];
      assert.ok(save_box.y >= label.y + label.height, "the actions start below the confirmation box");
      assert.ok(revise_box.y >= label.y + label.height);
    }
    await assert_accessible(page, "the question card", { only: WCAG_21 });
    await photograph(page, join(SHOTS, "question-card"));
  });

  // Every view each role reaches, with a heading that shows the view is drawn.
  const VIEWS = [
    [
      "member",
      {},
      [
        ["/home", "工具目录"],
        ["/tools", "工具目录"],
        ["/tools/P08", "60秒口播脚本"],
        ["/results", "我的成果"],
        ["/account", "我的 / 关于"],
        ["/account/security", "账号与安全"],
        ["/membership", "会员与积分"],
        ["/learning", "我的学习"],
        ["/profiles", "我的经营资料"],
      ],
    ],
    [
      "guided member",
      { me: { newTaskRoute: "prompt-r1" } },
      [
        ["/home", "演示门店，你好"],
        ["/prompt-r1", "全部能力"],
        ["/conversations", "历史记录"],
        ["/results", "我的成果"],
        ["/membership", "会员与积分"],
      ],
    ],
    [
      "technical",
      { role: "technical" },
      [
        ["/home", "演示门店，你好"],
        ["/management", "业务管理"],
        ["/teaching", "班级与带教"],
        ["/staff-invites", "工作人员"],
        ["/tool-settings", "工具设置"],
        ["/account", "我的 / 关于"],
      ],
    ],
    ["teacher", { role: "teacher" }, [["/learning", "班级学习概况"]]],
    ["assistant", { role: "assistant" }, [["/learning", "班级学习概况"]]],
    ["agent", { role: "agent" }, [["/management", "我的客户与激活码"]]],
  ];

  for (const [who, fields, views] of VIEWS) {
    it(`axe finds nothing serious on the views of a ${who}`, async () => {
      const page = await member(fields);
      for (const [path, heading] of views) {
        await go(page, path);
        const shown = page.getByRole(heading === "工具目录" ? "region" : "heading", { name: heading }).first();
        await shown.waitFor();
        if (heading === "班级学习概况") await page.locator(".overview-row").first().waitFor();
        await assert_accessible(page, `${who} ${path}`, { only: WCAG_21 });
      }
    });
  }
});
