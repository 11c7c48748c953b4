// The learning programme in Chromium against the fake service: a note draft kept over a reload,
// a draft conflict settled without losing either text, the leave guard, ticking an action and
// opening its tool, coaching proposed by the assistant and confirmed by the member in Beijing
// time on a computer set to Los Angeles, and the page's look for a member and a teacher.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { programme_day } from "../../../tests/service/areas/learning.js";
import {
  ACCEPTED_CONSENT,
  assert_accessible,
  built_page_suite,
  DESKTOP,
  go,
  path_of,
  PHONE,
  sign_in,
  style_of,
} from "./support.js";

const TOOLS = [
  { id: "P01", name: "账号定位诊断", allowed: true, enabled: true, generation: { available: true } },
  { id: "P04", name: "口播脚本", allowed: true, enabled: true, generation: { available: true } },
];

describe("the programme day the service counts", () => {
  const at = (iso) => Date.parse(iso);
  for (const [name, starts, now, day] of [
    ["before the start", "2024-03-01T02:00:00Z", "2024-03-01T01:59:00Z", 0],
    ["the start's own Beijing day", "2024-03-01T02:00:00Z", "2024-03-01T15:59:59Z", 1],
    ["just after Beijing midnight", "2024-03-01T02:00:00Z", "2024-03-01T16:00:00Z", 2],
    ["across a month end", "2024-01-31T15:00:00Z", "2024-02-01T16:30:00Z", 3],
    ["past the last day", "2024-01-01T00:00:00Z", "2024-03-01T00:00:00Z", 21],
  ]) {
    it(name, () => assert.equal(programme_day(at(starts), at(now)), day));
  }
});

describe("the learning page against the fake service", () => {
  const suite = built_page_suite();
  const { sent } = suite;

  async function open_learning(role = "member", context_options = {}, fields = {}) {
    await suite.set_account({ role, ...fields, me: { modules: TOOLS, ...fields.me } });
    const page = await suite.open("/login", { viewport: DESKTOP, ...context_options });
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    await page.goto(suite.service.origin + "/learning");
    await page.locator("#selected-enrollment").waitFor();
    return page;
  }

  const draft_slot = () => [...suite.service.state.learning.drafts.values()][0];
  const note_area = (page) => page.getByRole("textbox", { name: "今天学到了什么" });

  it("a typed note is kept as a draft, restored after a reload and saved as the note", async () => {
    const page = await open_learning();
    await page.getByRole("button", { name: "写笔记 / 记录卡壳点" }).first().click();
    await page.getByRole("status").filter({ hasText: "填写后自动保存草稿" }).waitFor();
    await note_area(page).fill("先写三件门店特色");
    await page.getByRole("textbox", { name: "还卡在哪里（选填）" }).fill("不知道怎么开头");
    await page.getByText("草稿已保存，可在重新打开后恢复").waitFor();
    // Debounced: the two edits went out together, not once per keystroke.
    assert.ok(sent("POST", "/api/note-draft").length <= 2);
    assert.equal(draft_slot().data.content, "先写三件门店特色");

    await page.reload();
    await page.getByRole("heading", { name: "继续未提交的笔记" }).waitFor();
    await page.getByRole("button", { name: "继续第1天笔记 · 找准你的门店定位" }).click();
    await page.getByText("草稿已保存，可在重新打开后恢复").waitFor();
    assert.equal(await note_area(page).inputValue(), "先写三件门店特色");
    assert.equal(await page.getByRole("textbox", { name: "还卡在哪里（选填）" }).inputValue(), "不知道怎么开头");

    await page.getByRole("button", { name: "保存笔记" }).click();
    await page.getByText("学习笔记已保存").waitFor();
    const [note] = sent("POST", "/api/note");
    assert.equal(note.body.content, "先写三件门店特色");
    assert.equal(note.body.expectedVersion, 0);
    assert.equal(note.body.draftVersion, draft_slot().version - 1, "saved against the flushed draft");
    await page.locator(".lesson .saved-note").getByText("先写三件门店特色").waitFor();
    assert.match(await page.locator(".note-saved-time").first().innerText(), /保存（北京时间）$/);
    // The stuck point became a question the student sees in their guidance panel.
    await page.locator(".student-guidance").getByRole("heading", { name: "不知道怎么开头" }).waitFor();
  });

  it("a draft changed on another page offers both choices and loses neither text", async () => {
    const page = await open_learning();
    await page.getByRole("button", { name: "写笔记 / 记录卡壳点" }).first().click();
    await note_area(page).fill("这一页的笔记");
    await page.getByText("草稿已保存，可在重新打开后恢复").waitFor();
    // Another page saves its own draft over the same slot.
    const slot = draft_slot();
    slot.version += 1;
    slot.data = { content: "另一页的笔记", bottleneck: "", baseline: { content: "", bottleneck: "", version: 0 } };

    await note_area(page).fill("这一页的笔记，继续写");
    const block = page.getByRole("group", { name: "核对另一份笔记草稿" });
    await block.waitFor();
    await block.getByText("另一页的笔记").waitFor();
    assert.equal(await note_area(page).inputValue(), "这一页的笔记，继续写");
    assert.match(await page.getByRole("status").filter({ hasText: "草稿尚未保存" }).innerText(), /已有更新/);
    assert.equal(await page.getByRole("button", { name: "保存笔记" }).isDisabled(), true);

    await block.getByRole("button", { name: "已核对，保留上方填写" }).click();
    await page.getByText("草稿已保存，可在重新打开后恢复").waitFor();
    assert.equal(draft_slot().data.content, "这一页的笔记，继续写");
    assert.equal(await block.count(), 0);
  });

  it("a note saved elsewhere turns the editor stale until the member checks it", async () => {
    const page = await open_learning();
    await page.getByRole("button", { name: "写笔记 / 记录卡壳点" }).first().click();
    await note_area(page).fill("我的新想法");
    await page.getByText("草稿已保存，可在重新打开后恢复").waitFor();
    suite.service.state.learning.notes.push({
      id: "note-elsewhere",
      enrollment_id: "enr-demo",
      lesson_id: "lesson-1",
      content: "在手机上保存的笔记",
      bottleneck: "",
      created: Date.now(),
      version: 1,
      versions: [],
    });
    const check = page.getByRole("group", { name: "核对最新笔记" });
    await check.waitFor();
    await check.getByText("在手机上保存的笔记").waitFor();
    assert.equal(await page.getByRole("button", { name: "保存笔记" }).isDisabled(), true);
    assert.equal(await note_area(page).inputValue(), "我的新想法");
    await check.getByRole("button", { name: "已核对，保留我的填写继续编辑" }).click();
    await page.getByRole("button", { name: "保存笔记" }).click();
    await page.getByText("学习笔记已保存").waitFor();
    const saved = sent("POST", "/api/note").at(-1);
    assert.equal(saved.body.expectedVersion, 1);
    assert.equal(saved.body.content, "我的新想法");
  });

  it("leaving or signing out with an unsaved note asks first and leads back to it", async () => {
    const page = await open_learning();
    await page.getByRole("button", { name: "写笔记 / 记录卡壳点" }).first().click();
    await note_area(page).fill("还没保存的文字");
    const leaving_asks = () =>
      page.evaluate(() => !window.dispatchEvent(new Event("beforeunload", { cancelable: true })));
    assert.equal(await leaving_asks(), true);

    // Away from the learning page inside the application: the kept note goes along.
    await page.getByRole("navigation", { name: "工作台导航" }).getByRole("button", { name: "工作台" }).click();
    await page.waitForURL((url) => url.pathname === "/home");
    assert.equal(await leaving_asks(), true);
    await page.getByRole("button", { name: "退出登录" }).click();
    await page.getByText("学习笔记尚未保存，请保存或明确放弃本次填写后再退出。").waitFor();
    assert.equal(path_of(page), "/learning");
    assert.equal(sent("POST", "/api/logout").length, 0);
    await page.waitForFunction(() => document.activeElement?.tagName === "TEXTAREA");
    assert.equal(await note_area(page).inputValue(), "还没保存的文字");

    await page.getByRole("button", { name: "放弃本次填写" }).click();
    await page.getByRole("button", { name: "确认放弃本次填写" }).click();
    // The page has more than one way to write a note, so the button alone does not say the editor closed.
    await note_area(page).waitFor({ state: "detached" });
    await page.getByRole("button", { name: "写笔记 / 记录卡壳点" }).first().waitFor();
    assert.equal(draft_slot().data, null);
    assert.equal(await leaving_asks(), false);
  });

  it("an action is ticked and opens its tool page for that action", async () => {
    const id = await suite.set_account({});
    const page = await open_learning(
      "member",
      {},
      {
        consent: ACCEPTED_CONSENT,
        me: {
          profiles: [
            { id: `profile-${id}`, name: "老街小馆", data: { industry: "餐饮", city: "成都", priceRange: "60元" } },
          ],
          courseChoices: [
            { id: "enr-other", title: "另一期", display_marker: "B02" },
            { id: "enr-demo", title: "21天陪跑", display_marker: "A01" },
          ],
        },
      },
    );
    const row = page.locator("#action-action-1");
    await row.getByText("待完成", { exact: true }).waitFor();
    await row.getByText("完成标准：能听清声音、看清菜品").waitFor();
    // The box shows the service's state: it turns only once the re-read says so.
    await row.getByRole("checkbox", { name: "标记完成" }).click();
    await page.getByText("打卡已更新").waitFor();
    await row.getByRole("checkbox", { name: "已完成（取消勾选可改回待完成）" }).waitFor();
    assert.deepEqual(sent("POST", "/api/action")[0].body, { id: "action-1", done: true });

    await row.getByRole("button", { name: "打开工具：账号定位诊断" }).click();
    await page.waitForURL((url) => url.pathname === "/tools/P01/action/action-1");
    // The tool page shows the action's requirement and files the task under its enrolment.
    const context = page.getByRole("region", { name: "本次行动要求" });
    await context.getByText("拍一条介绍招牌菜的视频").waitFor();
    await context.getByText("完成标准：能听清声音、看清菜品").waitFor();
    const submit = page.getByRole("button", { name: /^提交.*任务/ });
    await page.waitForFunction((button) => !button.disabled, await submit.elementHandle());
    assert.match(await page.locator(".tool-input .choice-trigger").innerText(), /^21天陪跑 · #A01/);
    await assert_accessible(page, "the tool page of an action");
    await submit.click();
    await page.getByRole("heading", { name: "排队中" }).waitFor();
    assert.equal(sent("POST", "/api/tasks")[0].body.enrollmentId, "enr-demo");

    await context.getByRole("button", { name: "返回这条行动" }).click();
    await page.waitForURL((url) => url.pathname === "/learning");
    await page.locator("#action-action-1").waitFor();

    // Opened again, the same tool comes up as a fresh form, not with the task just sent.
    await page.locator("#action-action-1").getByRole("button", { name: "打开工具：账号定位诊断" }).click();
    await page.waitForURL((url) => url.pathname === "/tools/P01/action/action-1");
    await page.getByRole("heading", { name: "这次想完成什么" }).waitFor();
    await page.waitForFunction((button) => !button.disabled, await submit.elementHandle());
    assert.equal(await page.getByRole("heading", { name: "排队中" }).count(), 0);
    assert.equal(await page.locator(".tool-input").isVisible(), true);
    await page.goBack();
    await page.waitForURL((url) => url.pathname === "/learning");
  });

  it("a recommended tool whose generation is closed says why and stays on the learning page", async () => {
    const reason = "口播脚本暂未开放生成，请稍后再试。";
    const page = await open_learning(
      "member",
      {},
      {
        me: { modules: [TOOLS[0], { ...TOOLS[1], generation: { available: false, reason } }] },
      },
    );
    await page.getByRole("group", { name: "推荐工具" }).getByRole("button", { name: "口播脚本" }).click();
    await page.getByRole("alert").filter({ hasText: reason }).waitFor();
    assert.equal(path_of(page), "/learning");
  });

  it("keeps submission closed on a tool page whose action belongs to another tool", async () => {
    const page = await open_learning();
    await go(page, "/tools/P04/action/action-1");
    const context = page.getByRole("region", { name: "本次行动要求" });
    await context.getByText("这条行动暂时无法打开，请回到我的学习查看。").waitFor();
    assert.equal(await page.getByRole("button", { name: /^提交.*任务/ }).isDisabled(), true);
    assert.equal(sent("POST", "/api/tasks").length, 0);
  });

  it("a new action sent again after a lost reply keeps its request identifier", async () => {
    const page = await open_learning();
    await page.getByText("添加一条新行动").click();
    await page.getByRole("textbox", { name: "三天内要完成的行动" }).fill("拍一条到店视频");
    await page.getByRole("combobox", { name: "需要用哪个工具？" }).selectOption("none");
    await page.getByRole("textbox", { name: "做到什么算完成？" }).fill("能看清门头");
    suite.service.script({ method: "POST", path: "/api/action", drop: "after" });
    await page.getByRole("button", { name: "添加行动" }).click();
    await page.getByText("暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。").waitFor();
    await page.getByRole("button", { name: "添加行动" }).click();
    await page.getByText("行动已添加").waitFor();
    const [first, second] = sent("POST", "/api/action");
    assert.equal(first.body.requestId, second.body.requestId);
    assert.equal(first.body.toolId, "");
    const added = suite.service.state.learning.actions.filter((action) => action.title === "拍一条到店视频");
    assert.equal(added.length, 1, "recorded once");
  });

  it("coaching proposed by the assistant is confirmed by the member in Beijing time", async () => {
    const zone = { timezoneId: "America/Los_Angeles" };
    const page = await open_learning("assistant", zone);
    await page.getByRole("heading", { name: "班级学习概况" }).waitFor();
    await page.getByRole("button", { name: "查看演示门店的短视频起号21天陪跑学习记录" }).click();
    await page.getByRole("heading", { name: "当前学员：演示门店" }).waitFor();
    await page.getByText("提出新的辅导安排").click();
    const next_year = new Date().getUTCFullYear() + 1;
    await page.getByRole("textbox", { name: "这次主要解决什么问题？" }).fill("一起完成第一条口播视频");
    await page.getByLabel("开始时间（北京时间）").fill(`${next_year}-03-01T09:30`);
    await page.getByRole("spinbutton", { name: "预计多久（分钟）" }).fill("45");
    await page.getByRole("textbox", { name: "学员怎么参加？" }).fill("到时打开约定的会议");
    await page.getByRole("button", { name: "保存安排，等待学员确认" }).click();
    await page.getByText("辅导安排已更新").waitFor();
    const [proposal] = sent("POST", "/api/coaching-session");
    assert.equal(new Date(proposal.body.starts).toISOString(), `${next_year}-03-01T01:30:00.000Z`);
    assert.equal(proposal.body.enrollmentId, "enr-demo");
    const card = page.locator(".coaching-session");
    await card.getByText("等学员确认时间", { exact: true }).waitFor();
    await card.getByText(`${next_year}/3/1 09:30:00（北京时间）`).waitFor();
    await suite.opened.context.close();
    suite.opened = undefined;

    await suite.set_account({ role: "member" });
    const member = await suite.open("/login", { viewport: DESKTOP, ...zone });
    await sign_in(member);
    await member.locator(".learning-inbox").getByText("请确认辅导时间").waitFor();
    await member.getByRole("button", { name: "查看并确认时间" }).click();
    await member.waitForURL((url) => url.pathname === "/learning");
    const session = member.locator(".coaching-session");
    await member.waitForFunction(() => document.activeElement?.classList.contains("coaching-session"));
    await session.getByRole("button", { name: "确认这个时间" }).click();
    await member.getByText("辅导安排已更新").waitFor();
    await session.getByText("时间已确认", { exact: true }).waitFor();
    const confirmation = sent("POST", "/api/coaching-session").at(-1);
    assert.deepEqual(
      { status: confirmation.body.status, expectedVersion: confirmation.body.expectedVersion },
      { status: "confirmed", expectedVersion: 1 },
    );
    await session.getByText("查看安排记录").click();
    await session.getByText(/助教 · 等学员确认时间/).waitFor();
    await session.getByText(/学员 · 时间已确认/).waitFor();
  });

  for (const role of ["member", "teacher"]) {
    it(`the ${role}'s learning page at both sizes`, async () => {
      const page = await open_learning(role);
      await page.getByRole("heading", { level: 1, name: role === "member" ? "我的学习" : "课程发布" }).waitFor();
      const heading = page.locator(".learning-heading");
      assert.equal(await style_of(heading, "background-color"), "rgb(234, 240, 223)");
      assert.equal(await style_of(heading, "border-radius"), "15px");
      assert.equal(await style_of(page.locator(".day-counter strong"), "font-size"), "34px");
      assert.equal(await page.locator(".day-counter strong").innerText(), "3");
      const columns = (await style_of(page.locator(".learning-grid"), "grid-template-columns")).split(" ");
      assert.equal(columns.length, 2);
      assert.equal(await style_of(page.locator(".action-row").first(), "border-bottom-color"), "rgb(237, 243, 244)");
      if (role === "teacher") {
        await page.getByRole("heading", { name: "班级学习概况" }).waitFor();
        await page.getByText("草稿 · 第1版").waitFor();
        assert.equal(await page.getByRole("button", { name: "写笔记 / 记录卡壳点" }).count(), 0);
        assert.equal(await page.getByRole("checkbox", { name: "标记完成" }).count(), 0);
      }
      await assert_accessible(page, `the ${role}'s learning page`);
      await page.screenshot({ path: `/tmp/learning-${role}-desktop.png` });
      await page.locator(".learning-grid").scrollIntoViewIfNeeded();
      await page.screenshot({ path: `/tmp/learning-${role}-desktop-lessons.png` });
      await page.locator(".coaching-sessions").scrollIntoViewIfNeeded();
      await page.screenshot({ path: `/tmp/learning-${role}-desktop-coaching.png` });

      await page.setViewportSize(PHONE);
      assert.equal((await style_of(page.locator(".learning-grid"), "grid-template-columns")).split(" ").length, 1);
      assert.equal(await style_of(page.locator(".day-counter strong"), "font-size"), "28px");
      assert.equal(await style_of(heading, "padding-left"), "18px");
      await page.screenshot({ path: `/tmp/learning-${role}-phone.png` });
      await page.locator(".action-row").first().scrollIntoViewIfNeeded();
      await page.screenshot({ path: `/tmp/learning-${role}-phone-actions.png` });
    });
  }
});
