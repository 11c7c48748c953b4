// The teaching and staff tools in Chromium against the fake service: a class created, a student
// enrolled and handed over; a lesson draft saved, met by a newer draft of another page, then
// published; an invitation made (after a failed try that keeps its request id) and revoked; a
// prompt version saved, published and rolled back with the maintainer's password, a wrong
// password refused without a change, and the password never kept in the page's storage.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { assert_accessible, built_page_suite, DEMO, DESKTOP, PHONE, style_of, UUID, WCAG_2 } from "./support.js";

const TOOLS = [
  { id: "P01", name: "门店定位", points: 3, enabled: true, description: "帮你找准门店定位。", settingsVersion: 1 },
  { id: "P04", name: "口播脚本", points: 5, enabled: true, description: "一分钟口播。", settingsVersion: 1 },
];

describe("teaching and staff tools against the fake service", () => {
  const suite = built_page_suite();
  const { sent } = suite;

  const as_account = (fields) => suite.set_account({ name: "周经理", ...fields });

  async function signed_in_at(path, viewport = DESKTOP) {
    const page = await suite.signed_in({ viewport });
    await page.goto(suite.service.origin + path);
    await page.locator(".app-shell").waitFor();
    return page;
  }

  // The workspace scrolls inside the frame: the top as shown at that size, then the whole page at
  // the same width in a viewport tall enough to hold it.
  async function shoot(page, name, size) {
    const viewport = page.viewportSize();
    await page.evaluate(() =>
      document.querySelectorAll("*").forEach((element) => element.scrollTop > 0 && element.scrollTo(0, 0)),
    );
    await page.screenshot({ path: `/tmp/${name}-${size}.png` });
    const height = await page.evaluate(() =>
      Math.max(...[...document.querySelectorAll("*")].map((element) => element.scrollHeight)),
    );
    await page.setViewportSize({ width: viewport.width, height: Math.min(height + 200, 6000) });
    await page.screenshot({ path: `/tmp/${name}-${size}-whole.png` });
    await page.setViewportSize(viewport);
  }

  // A drop-down's trigger is named with its label followed by the value it shows.
  async function choose(scope, label, option) {
    await scope.getByRole("button", { name: new RegExp(`^${label} `) }).click();
    await scope
      .getByRole("group", { name: label + "选项" })
      .getByRole("button", { name: option })
      .click();
  }

  const world = () => suite.service.state.learning;
  const account_named = (name) => [...suite.service.state.accounts.values()].find((account) => account.name === name);

  it("a class is created, a member enrolled and the enrolment handed to another assistant", async () => {
    await as_account({ role: "technical" });
    const page = await signed_in_at("/teaching");
    const panel = page.locator(".teaching-management");
    await panel.getByRole("heading", { name: "班级与带教安排" }).waitFor();
    await panel.getByRole("cell", { name: "张讲师" }).waitFor();

    // A failed creation keeps the request id; the same content sent again carries it.
    await panel.getByText("新建班级").click();
    const form = panel.locator("form.teaching-form").first();
    await form.getByRole("textbox", { name: "班级名称" }).fill("9月门店实战营");
    await choose(form, "新班级负责讲师", "张讲师");
    await form.locator("input[name=startDate]").fill("2025-09-01");
    suite.service.script({ method: "POST", path: "/api/class-create", status: 503, body: { error: "服务暂时繁忙" } });
    await form.getByRole("button", { name: "创建班级" }).click();
    await page.getByText("服务暂时繁忙").waitFor();
    await form.getByRole("button", { name: "创建班级" }).click();
    await page.getByText("班级已创建，可以安排学员入营").waitFor();
    const creations = sent("POST", "/api/class-create");
    assert.equal(creations.length, 2);
    assert.match(creations[0].body.requestId, UUID);
    assert.equal(creations[1].body.requestId, creations[0].body.requestId, "the same content keeps its id");
    assert.deepEqual(
      { ...creations[1].body, requestId: undefined },
      { title: "9月门店实战营", teacherId: "teacher-1", startDate: "2025-09-01", requestId: undefined },
    );
    await panel.getByRole("row", { name: /9月门店实战营 张讲师 2025\/9\/1/ }).waitFor();
    assert.equal(await form.getByRole("textbox", { name: "班级名称" }).inputValue(), "", "the form is emptied");

    const enroll = page.locator("form.enroll-form");
    await choose(enroll, "会员", "王小店");
    await choose(enroll, "助教", "李助教");
    await choose(enroll, "班级", /^9月门店实战营/);
    await enroll.getByRole("spinbutton", { name: "本次学习额度" }).fill("45");
    await enroll.getByRole("textbox", { name: "报名单号" }).fill("BM-0901");
    await enroll.getByRole("button", { name: "确认报名" }).click();
    await page.getByText("报名已完成，学习额度已独立发放").waitFor();
    const enrolment = world().enrollments.find((entry) => entry.display_marker === "BM-0901");
    assert.equal(enrolment.points, 45);
    assert.equal(enrolment.account_id, account_named("王小店").id);

    await panel.getByRole("searchbox", { name: "查找带教学员" }).fill("王小店9月");
    const row = panel.getByRole("row", { name: /王小店/ });
    await row.getByRole("cell", { name: "李助教" }).waitFor();
    assert.equal(await panel.locator("tbody tr").count(), 2 + 1, "one class row and one matching enrolment");

    await row.getByRole("button", { name: "更换助教" }).click();
    const handover = panel.locator("form.editing-teaching");
    await handover.getByRole("heading", { name: "更换助教 · 王小店" }).waitFor();
    await choose(handover, "新助教", "陈助教");
    await handover.getByRole("button", { name: "确认交接" }).click();
    await page.getByText("助教已更新，跟进记录已交接").waitFor();
    await row.getByRole("cell", { name: "陈助教" }).waitFor();
    assert.equal(await handover.count(), 0, "the hand-over form closed");
    assert.deepEqual(sent("POST", "/api/enrollment-assistant")[0].body, {
      assistantId: "assistant-2",
      enrollmentId: enrolment.id,
      expectedAssistantId: "assistant-1",
    });

    // A class changed meanwhile by someone else: the service's refusal is shown and the form stays.
    await panel.getByRole("searchbox", { name: "查找带教学员" }).fill("");
    await panel
      .getByRole("row", { name: /9月门店实战营 张讲师/ })
      .getByRole("button", { name: "调整班级" })
      .click();
    world().classes.find((entry) => entry.title === "9月门店实战营").title = "9月门店实战营（改）";
    await panel.locator("form.editing-teaching").getByRole("button", { name: "确认更新" }).click();
    await page.getByText("班级已被他人调整，请刷新后核对。").waitFor();
    assert.equal(await panel.locator("form.editing-teaching").count(), 1);
    await panel.locator("form.editing-teaching").getByRole("button", { name: "取消" }).click();

    assert.equal(await style_of(panel.locator("form.teaching-form").first(), "display"), "grid");
    assert.equal(await style_of(enroll, "grid-template-columns").then((value) => value.split(" ").length), 3);
    await shoot(page, "teaching", "1180x800");
    await assert_accessible(page, "teaching", { only: WCAG_2 });

    await page.setViewportSize(PHONE);
    assert.equal(await style_of(panel.locator("thead").first(), "position"), "absolute");
    const cell = panel.locator("td[data-label='负责讲师']").first();
    assert.equal(await style_of(cell, "display"), "block");
    assert.equal(await style_of(cell, "font-size"), "16px");
    assert.equal(await cell.evaluate((element) => getComputedStyle(element, "::before").content), '"负责讲师"');
    assert.equal(await style_of(enroll, "grid-template-columns").then((value) => value.split(" ").length), 1);
    await shoot(page, "teaching", "375x740");
  });

  it("a lesson draft is saved, meets a newer draft of another page, and is published", async () => {
    await as_account({ role: "teacher", me: { modules: TOOLS } });
    const page = await signed_in_at("/learning");
    const panel = page.locator(".panel", { has: page.getByRole("heading", { name: "准备与发布课程" }) });
    await panel.getByRole("spinbutton", { name: "第几天" }).fill("5");
    await panel.getByText("填写后自动保存草稿").waitFor();
    await panel.getByRole("textbox", { name: "课程标题" }).fill("第五天：拍探店");
    await panel.getByRole("textbox", { name: "课程内容" }).fill("先拍门头，再拍招牌菜。");
    await panel.getByRole("checkbox", { name: "口播脚本" }).check();
    await panel.getByText("草稿已保存，可在重新打开后恢复").waitFor();
    const recommended = panel.locator(".recommend-tools");
    // The two tools side by side (two columns), or one above the other on phones.
    const side_by_side = () =>
      recommended.evaluate((list) => {
        const [first, second] = [...list.querySelectorAll(".check-line")].map((line) => line.getBoundingClientRect());
        return first.top === second.top && first.right <= second.left;
      });
    assert.equal(await side_by_side(), true);
    assert.equal(await style_of(recommended, "max-height"), "280px");
    assert.equal(await style_of(recommended, "overflow-y"), "auto");
    assert.equal(await style_of(recommended.locator(".check-line").first(), "min-height"), "44px");

    // Another page of the same teacher saved a newer draft meanwhile.
    const slot = [...suite.service.state.teaching.lessonDrafts.values()].at(-1);
    assert.deepEqual(slot.data, {
      title: "第五天：拍探店",
      content: "先拍门头，再拍招牌菜。",
      recommended: ["P04"],
      lessonVersion: 0,
    });
    slot.data = { ...slot.data, title: "另一页的标题" };
    slot.version += 1;
    await panel.getByRole("textbox", { name: "课程内容" }).fill("先拍门头，再拍招牌菜，最后拍顾客。");
    await panel.getByRole("heading", { name: "另一页面的课程草稿已有更新" }).waitFor();
    await panel.getByText("另一页的标题").waitFor();
    assert.equal(await panel.getByRole("checkbox", { name: "我已检查，确认发布到所选班级" }).isDisabled(), true);
    await panel.getByRole("button", { name: "已核对，保留当前草稿" }).click();
    await panel.getByText("草稿已保存，可在重新打开后恢复").waitFor();
    assert.equal(slot.data.content, "先拍门头，再拍招牌菜，最后拍顾客。", "this page's draft was saved over the other");

    await panel.getByRole("checkbox", { name: "我已检查，确认发布到所选班级" }).check();
    await panel.getByRole("button", { name: "确认发布" }).click();
    await page.getByText("课程已发布到所选班级").waitFor();
    const lesson = world().lessons.find((entry) => entry.day === 5);
    assert.equal(lesson.status, "published");
    assert.equal(lesson.title, "第五天：拍探店");
    const [publish] = sent("POST", "/api/lesson");
    assert.equal(publish.body.day, 5, "the day is a number when publishing");
    assert.equal(publish.body.expectedVersion, 0);
    assert.equal(publish.body.draftVersion, slot.version - 1, "the version the flush before publishing stored");
    assert.ok(
      sent("POST", "/api/lesson-draft").every((request) => request.body.day === "5"),
      "drafts send the day as text",
    );
    assert.equal(slot.data, null, "no stored draft is left");
    await panel.getByText("这节课已发布。编辑会单独保存为草稿，确认更新前，学员继续看到原版。").waitFor();
    await assert_accessible(page, "lesson editor", { only: WCAG_2 });
    await panel.getByRole("button", { name: "预览课程内容" }).click();
    assert.equal(await style_of(panel.locator(".course-preview"), "background-color"), "rgb(248, 247, 238)");
    await shoot(page, "lesson-preparation", "1180x800");
    await page.setViewportSize(PHONE);
    await shoot(page, "lesson-preparation", "375x740");
    assert.equal(await side_by_side(), false);
  });

  it("an invitation is made after a failed try with the same request id, then revoked", async () => {
    await as_account({ role: "technical" });
    const page = await signed_in_at("/staff-invites");
    await page.getByRole("heading", { name: "邀请一位工作人员" }).waitFor();
    const create = page.getByRole("button", { name: "创建邀请" });
    assert.equal(await create.isDisabled(), true, "no role chosen yet");
    await choose(page.locator(".staff-invites"), "工作人员身份", "讲师");

    suite.service.script({ method: "POST", path: "/api/staff-invites", drop: "before" });
    await create.click();
    await page.getByRole("alert").filter({ hasText: /./ }).first().waitFor();
    assert.equal(suite.service.state.teaching.invites.length, 0);
    await create.click();
    await page.getByRole("heading", { name: "讲师邀请" }).waitFor();
    const posts = sent("POST", "/api/staff-invites");
    assert.equal(posts.length, 2);
    assert.equal(posts[1].body.requestId, posts[0].body.requestId, "the failed try's id is sent again");
    const [invite] = suite.service.state.teaching.invites;
    assert.equal(await page.locator(".invitation-reveal code").innerText(), invite.token);
    const recent = page.locator(".panel", { has: page.getByRole("heading", { name: "最近的邀请" }) });
    await recent.getByText("待使用").waitFor();
    assert.equal(await style_of(page.locator(".invitation-reveal code"), "display"), "block");
    await shoot(page, "staff-invites", "1180x800");
    await assert_accessible(page, "staff invitations", { only: WCAG_2 });

    await recent.getByRole("button", { name: "撤销邀请" }).click();
    await page.getByText("邀请已撤销").waitFor();
    await recent.getByText("已撤销").waitFor();
    assert.equal(await page.locator(".invitation-reveal").count(), 0, "the revealed code is forgotten");
    assert.equal(invite.status, "revoked");

    // Stopping a staff account goes through the review.
    const staff = page.locator(".panel", { has: page.getByRole("heading", { name: "已开通工作人员" }) });
    await staff.getByRole("searchbox", { name: "查找工作人员" }).fill("陈助教");
    await staff.getByRole("button", { name: "停用账号" }).click();
    await staff.getByRole("button", { name: "确认停用" }).click();
    await page.getByText("账号已停用，登录会话已撤销").waitFor();
    assert.equal(account_named("陈助教").status, "inactive");
    await staff.getByText("已停用").waitFor();
  });

  it("a prompt version is saved, published and rolled back with the password, a wrong one changes nothing", async () => {
    await as_account({ role: "technical", promptMaintainer: true, me: { modules: TOOLS } });
    const page = await signed_in_at("/tool-settings");
    await page.getByRole("heading", { name: "专属提示词维护" }).waitFor();
    const password = page.getByLabel("当前维护账号密码");
    const prompts = () => suite.service.state.teaching.prompts.get("P01");

    await password.fill("wrong-password");
    await page.getByRole("button", { name: "读取版本列表" }).click();
    await page.getByText("当前维护账号密码不正确。").waitFor();
    assert.equal(prompts(), undefined, "nothing was read or made");

    await password.fill(DEMO.password);
    await page.getByRole("button", { name: "读取版本列表" }).click();
    await page.getByText("当前发布：尚未发布；最新保存：0。").waitFor();
    await page.getByRole("button", { name: "填写首版" }).click();
    const body = page.getByRole("textbox", { name: "第0版正文（修改后保存为新版本）" });
    await body.fill("你是门店定位顾问。\n先问清楚门店类型。");
    await page.getByRole("button", { name: "保存新版本" }).click();
    await page.getByText("版本已保存；本次操作未切换发布版本。").waitFor();
    await page.getByRole("checkbox", { name: "我已检查保存的第1版，确认用于后续新任务" }).check();
    await page.getByRole("button", { name: "发布所选版本 / 回退到此版本" }).click();
    await page.getByText("当前发布：1；最新保存：1。").waitFor();

    await page.getByRole("textbox", { name: "第1版正文（修改后保存为新版本）" }).fill("你是门店定位顾问。\n先问预算。");
    assert.equal(await page.getByRole("button", { name: "发布所选版本 / 回退到此版本" }).isDisabled(), true);
    await page.getByRole("button", { name: "保存新版本" }).click();
    await page.getByText("版本已保存；本次操作未切换发布版本。").waitFor();
    await page.getByRole("checkbox", { name: "我已检查保存的第2版，确认用于后续新任务" }).check();
    await page.getByRole("button", { name: "发布所选版本 / 回退到此版本" }).click();
    await page.getByText("当前发布：2；最新保存：2。").waitFor();

    // Back to version 1; first with a wrong password, which is refused and changes nothing.
    await page.getByRole("button", { name: /^读取第1版/ }).click();
    await page.getByRole("textbox", { name: "第1版正文（修改后保存为新版本）" }).waitFor();
    await password.fill("wrong-password");
    await page.getByRole("checkbox", { name: "我已检查保存的第1版，确认用于后续新任务" }).check();
    await page.getByRole("button", { name: "发布所选版本 / 回退到此版本" }).click();
    await page.getByText("当前维护账号密码不正确。").waitFor();
    assert.equal(prompts().published, 2, "the wrong password changed nothing");
    await page.getByText("当前发布：2；最新保存：2。").waitFor();

    await password.fill(DEMO.password);
    await page.getByRole("button", { name: "发布所选版本 / 回退到此版本" }).click();
    await page.getByText("发布状态已更新，后续新任务将使用该版本。").waitFor();
    await page.getByText("当前发布：1；最新保存：2。").waitFor();
    assert.equal(prompts().published, 1);
    assert.deepEqual(
      prompts().events.map((event) => [event.action, event.version]),
      [
        ["rollback", 1],
        ["publish", 2],
        ["save", 2],
        ["publish", 1],
        ["save", 1],
      ],
    );
    await page.getByText("保存与发布记录").click();
    await page.getByText("回退第1版 · 周经理").waitFor();
    const requests = suite.service.requests.filter((request) =>
      request.pathname.startsWith("/api/prompt-maintenance/"),
    );
    assert.ok(
      requests.every((request) => request.method === "POST" || request.pathname.endsWith("/access")),
      "reads are POSTs",
    );
    assert.ok(
      requests.every((request) => !request.path.includes(DEMO.password)),
      "the password travels only in bodies",
    );

    assert.equal(await style_of(page.locator(".prompt-version-list"), "flex-wrap"), "wrap");
    await shoot(page, "settings", "1180x800");
    await assert_accessible(page, "tool settings", { only: WCAG_2 });

    // Hiding the page forgets the password and everything read with it.
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    assert.equal(await password.inputValue(), "");
    assert.equal(await page.getByText("当前发布：").count(), 0);
    const stored = await page.evaluate(() =>
      JSON.stringify([Object.entries(localStorage), Object.entries(sessionStorage)]),
    );
    assert.ok(!stored.includes(DEMO.password), "the password is in neither storage");
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
    });

    await page.setViewportSize(PHONE);
    await shoot(page, "settings", "375x740");
  });

  it("a tool's price is saved against its settings version and shows in the selector", async () => {
    await as_account({ role: "technical", me: { modules: TOOLS } });
    const page = await signed_in_at("/tool-settings");
    await page
      .getByText("当前账号未开通专属维护权限。该权限需在服务端单独绑定，不随技术或运营身份自动授予。")
      .waitFor();
    const panel = page.locator(".panel", { has: page.getByRole("heading", { name: "工具说明与扣分设置" }) });
    await choose(panel, "选择要调整的工具", "门店定位 · 3积分 · 启用");
    const points = panel.getByRole("spinbutton", { name: "每次新生成扣多少积分" });
    await points.fill("0");
    await panel.getByRole("button", { name: "保存说明、扣分与状态" }).click();
    assert.equal(sent("POST", "/api/tool-settings").length, 0, "0 points never reach the service");
    assert.equal(
      await panel.getByRole("button", { name: "选择要调整的工具" }).isDisabled(),
      true,
      "locked while changed",
    );
    await points.fill("8");
    await panel.getByRole("button", { name: "保存说明、扣分与状态" }).click();
    await panel.getByText("设置已保存，后续新任务使用新扣分数额；已提交任务的预留额度不变。").waitFor();
    await panel.getByRole("button", { name: "选择要调整的工具" }).getByText("门店定位 · 8积分 · 启用").waitFor();
    assert.deepEqual(sent("POST", "/api/tool-settings")[0].body, {
      id: "P01",
      description: "帮你找准门店定位。",
      points: 8,
      enabled: true,
      expectedVersion: 1,
    });
    await assert_accessible(page, "tool settings switch", { only: WCAG_2 });
  });
});
