// Conversations in Chromium against the fake service: a first message from the front door, a
// decided task started once and its workflow card advancing through its steps, the history with
// its search, a message whose reply was dropped re-checked after a reload with the same request
// id, unsent text kept across a reload and gone after sign-out, a profile confirmation re-checked
// with the same idem, a prepared profile with an uncertain fact refused, and a history of thousands
// of conversations drawn near the view, every one reached with the keys and by scrolling.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import { press_in_list } from "./focused_entry.js";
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
  WCAG_2,
} from "./support.js";

const FIRST = "为我的门店做3条下周可拍的短视频选题";

describe("conversations", () => {
  const suite = built_page_suite();
  const { open, received, sent } = suite;

  const demo = () => [...suite.service.state.accounts.values()].find((entry) => entry.phone === "13800000000");
  const script = (reply) => suite.service.script(reply);

  async function guided_member() {
    await suite.set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT });
    return suite.signed_in({ viewport: DESKTOP });
  }

  async function front_door(page) {
    await go(page, "/conversations/");
    await page.getByRole("heading", { name: "今天想做什么？" }).waitFor();
    await page.getByRole("combobox", { name: "当前门店与账号" }).waitFor();
  }

  // A new conversation whose first message is `text`; resolves on its thread.
  async function start_conversation(page, text) {
    await front_door(page);
    await page.getByRole("textbox", { name: "描述你的任务" }).fill(text);
    await page.getByRole("button", { name: "发送需求" }).click();
    await page.waitForURL(/\/conversations\/[^/]+$/);
    await page.getByRole("region", { name: "任务确认" }).waitFor();
  }

  // Phone layout inside the shell: none of the named elements covers another on screen.
  async function assert_apart(page, selectors) {
    const boxes = await page.evaluate(
      (list) =>
        list.map((selector) => {
          const element = document.querySelector(selector);
          if (!element) return { selector, missing: true };
          const { top, bottom, left, right } = element.getBoundingClientRect();
          return { selector, top, bottom, left, right };
        }),
      selectors,
    );
    for (const box of boxes) assert.ok(!box.missing, `${box.selector} is on the page`);
    const cover = (a, b) => a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;
    boxes.forEach((a, index) => {
      for (const b of boxes.slice(index + 1)) {
        assert.ok(!cover(a, b), `${a.selector} (${a.top}-${a.bottom}) overlaps ${b.selector} (${b.top}-${b.bottom})`);
      }
    });
  }

  async function screenshots(page, name) {
    await page.screenshot({ path: `/tmp/conversation-${name}-desktop.png`, fullPage: true });
    await page.setViewportSize(PHONE);
    await page.screenshot({ path: `/tmp/conversation-${name}-phone.png`, fullPage: true });
    await page.setViewportSize(DESKTOP);
  }

  it("the home shows its starters and guide and looks as the stylesheet says", async () => {
    const page = await guided_member();
    await front_door(page);
    await page.getByRole("group", { name: "第一次制作引导" }).waitFor();
    await assert_accessible(page, "front door", { only: WCAG_2 });
    const composer = page.locator(".conversation-composer");
    assert.equal(await style_of(composer, "position"), "fixed");
    assert.equal(await style_of(composer, "border-radius"), "20px");
    assert.equal(
      await style_of(page.locator(".conversation-starters"), "grid-template-columns").then(
        (value) => value.split(" ").length,
      ),
      3,
    );
    assert.equal(
      await style_of(page.getByRole("button", { name: "发送需求" }), "background-color"),
      "rgb(220, 227, 223)",
    );
    await screenshots(page, "home");
    await page.setViewportSize(PHONE);
    assert.equal(await style_of(composer, "left"), "12px");
    assert.equal(await style_of(composer, "border-radius"), "18px");
    // The composer stands clear of the shell's bottom bar, and the home above it stays visible.
    await assert_apart(page, [
      "aside",
      ".conversation-history-link",
      ".conversation-home-main",
      ".conversation-context-bar",
      ".conversation-composer",
      ".cv-mobile-nav",
    ]);
  });

  it("the guided-mode home lists what stands in the way of new tasks and leads there", async () => {
    const notice = { id: "n1", title: "总部提醒：本周课程已更新" };
    await suite.set_account({
      me: { newTaskRoute: "prompt-r1", needsCredentialSetup: true, notices: [notice] },
      consent: ACCEPTED_CONSENT,
      expires: null,
    });
    const page = await open("/login", { viewport: DESKTOP });
    await sign_in(page);
    const needs = page.getByRole("region", { name: "需要处理的事项" });
    await needs.waitFor();
    await needs.getByText("请先设置登录密码，保护账号与已有记录。").waitFor();
    await needs.getByText("当前会员资格尚未开通或已到期，生成任务暂不可提交。").waitFor();
    await needs.getByText(notice.title).waitFor();
    await assert_accessible(page, "start needs", { only: WCAG_2 });
    assert.equal(await style_of(needs, "background-color"), "rgb(249, 251, 246)");
    // The notices line: a heading to assistive technology, drawn as the stylesheet's strong label.
    const label = needs.getByRole("heading", { name: "需要处理", level: 3 });
    assert.equal(await label.evaluate((element) => element.tagName), "STRONG");
    assert.equal(await style_of(label, "white-space"), "nowrap");
    // The home's cards take the rules of the stylesheet Part that names their classes.
    const overview = page.locator(".cv-home-overview");
    assert.equal(await style_of(overview, "display"), "grid");
    assert.equal(await style_of(page.locator(".cv-start"), "background-color"), "rgb(30, 70, 55)");
    assert.equal(await style_of(page.locator(".cv-account .cv-section-heading"), "justify-content"), "space-between");
    assert.equal(await style_of(page.locator(".cv-profile"), "border-bottom-style"), "solid");
    assert.equal(await style_of(page.locator(".cv-tool-icon").first(), "width"), "50px");
    await screenshots(page, "mode-home");
    await needs.screenshot({ path: "/tmp/conversation-mode-home-needs.png" });
    await page.locator(".cv-quick-tools").scrollIntoViewIfNeeded();
    await page.screenshot({ path: "/tmp/conversation-mode-home-tools-desktop.png" });
    await page.setViewportSize(PHONE);
    assert.equal((await style_of(overview, "grid-template-columns")).split(" ").length, 1);
    assert.equal((await style_of(page.locator(".cv-balances"), "grid-template-columns")).split(" ").length, 3);
    assert.equal(await style_of(page.locator(".cv-desktop-break"), "display"), "none");
    await page.locator(".cv-account").scrollIntoViewIfNeeded();
    await page.screenshot({ path: "/tmp/conversation-mode-home-account-phone.png" });
    await page.locator(".cv-quick-tools").scrollIntoViewIfNeeded();
    await page.screenshot({ path: "/tmp/conversation-mode-home-tools-phone.png" });
    await page.setViewportSize(DESKTOP);
    await needs.getByRole("button", { name: "查看会员与积分" }).click();
    await page.waitForURL(/\/membership$/);
  });

  it("a decided task is started once and its workflow card follows the workflow through its steps", async () => {
    const page = await guided_member();
    await start_conversation(page, FIRST);
    const [created] = sent("POST", "/api/conversations");
    const [message] = sent("POST", "/api/conversations/message");
    assert.equal(message.body.text, FIRST);
    assert.equal(message.body.conversationId, path_of(page).split("/").pop());
    assert.notEqual(created.body.requestId, message.body.requestId);
    assert.equal(await page.getByRole("textbox", { name: "继续说明或修改" }).inputValue(), "");

    await page.getByRole("heading", { name: /智能选题库/ }).waitFor();
    assert.equal(await page.getByRole("spinbutton", { name: "选题数量" }).inputValue(), "3");
    const start = page.getByRole("button", { name: "确认完整流程并开始制作" });
    await start.click();
    // Once the task is live, the confirmation folds away under its disclosure.
    await page.getByText("本次任务与使用规则").waitFor();
    const executes = sent("POST", "/api/conversations/execute");
    assert.equal(executes.length, 1);
    assert.equal(executes[0].body.mode, "workflow");
    assert.deepEqual(executes[0].body.parameters, { count: 3 });
    assert.equal(demo().tasks.filter((task) => task.kind === "r1").length, 1, "the service holds one task");

    await page.getByRole("heading", { name: "选择一条选题" }).waitFor();
    await page.getByRole("radio", { name: /老板凌晨选料/ }).check();
    await assert_accessible(page, "topic choice", { only: WCAG_2 });
    assert.equal(
      await style_of(page.locator(".conversation-message.user").first(), "background-color"),
      "rgb(241, 243, 240)",
    );
    assert.equal(await style_of(page.locator(".conversation-workflow-actions"), "flex-direction"), "column");
    assert.equal(await style_of(page.locator(".conversation-thread"), "padding-bottom"), "170px");
    await page.getByText("本次任务与使用规则").click();
    await page.getByText("这条需求已提交。原成果保留，可以在下方继续说明修改。").waitFor();
    await screenshots(page, "thread");
    await page.setViewportSize(PHONE);
    await assert_apart(page, ["aside", ".conversation-composer", ".cv-mobile-nav"]);
    await page.setViewportSize(DESKTOP);
    await page.getByRole("button", { name: "确认这条选题" }).click();
    const [select] = await received("POST", "/api/prompt-r1/workflow/action");
    assert.equal(select.body.action, "select_topic");
    assert.equal(select.body.topicId, "t-2");
    await page.getByText(/第 2 步 · 口播文案生成/).waitFor();
    await page.getByRole("heading", { name: "核对本稿后继续" }).waitFor();
    assert.equal(
      await page.evaluate(() =>
        Object.keys(sessionStorage).some((key) => key.startsWith("selvane-conversation-workflow-action:")),
      ),
      false,
      "the action's record went with its reply",
    );
  });

  it("the menu's 对话 entry opens the front door, and a first message lands in the new conversation", async () => {
    const page = await guided_member();
    await go(page, "/home");
    const menu = page.getByRole("navigation", { name: "工作台导航" });
    const entries = await menu.getByRole("button").evaluateAll((buttons) => buttons.map((b) => b.ariaLabel));
    assert.deepEqual(entries.slice(0, 2), ["工作台", "对话"]);
    await menu.getByRole("button", { name: "对话" }).click();
    await page.waitForURL((url) => url.pathname === "/conversations/");
    await page.getByRole("heading", { name: "今天想做什么？" }).waitFor();
    assert.equal(await menu.getByRole("button", { name: "对话" }).getAttribute("aria-current"), "page");
    await page.getByRole("combobox", { name: "当前门店与账号" }).waitFor();
    await page.getByRole("textbox", { name: "描述你的任务" }).fill(FIRST);
    await page.getByRole("button", { name: "发送需求" }).click();
    await page.waitForURL(/\/conversations\/[^/]+$/);
    const [created] = sent("POST", "/api/conversations");
    const [message] = sent("POST", "/api/conversations/message");
    assert.equal(message.body.text, FIRST);
    assert.equal(path_of(page), "/conversations/" + encodeURIComponent(message.body.conversationId));
    assert.ok(created, "the conversation was created first");
    assert.equal(await menu.getByRole("button", { name: "对话" }).getAttribute("aria-current"), "page");
    // 新对话 leads back to the front door, not to the guided-mode home.
    await page.getByRole("button", { name: "新对话" }).click();
    await page.waitForURL((url) => url.pathname === "/conversations/");
    await page.getByRole("heading", { name: "今天想做什么？" }).waitFor();
  });

  it("members outside the content mode see no 对话 entry", async () => {
    await suite.set_account({ consent: ACCEPTED_CONSENT });
    const page = await suite.signed_in({ viewport: DESKTOP });
    const menu = page.getByRole("navigation", { name: "工作台导航" });
    await menu.getByRole("button", { name: "工作台" }).waitFor();
    assert.equal(await menu.getByRole("button", { name: "对话" }).count(), 0);
  });

  it("the front door's 历史记录 opens the history, which lists conversations and searches their titles", async () => {
    const page = await guided_member();
    await start_conversation(page, FIRST);
    await front_door(page);
    await page.getByRole("button", { name: "历史记录" }).click();
    await page.waitForURL((url) => url.pathname === "/conversations");
    await page.getByRole("heading", { name: "历史记录" }).waitFor();
    await page.getByRole("button", { name: new RegExp(FIRST) }).waitFor();
    await page.getByRole("searchbox", { name: "搜索会话" }).fill("  选题 ");
    await page.getByRole("button", { name: new RegExp(FIRST) }).waitFor();
    await assert_accessible(page, "conversation history", { only: WCAG_2 });
    assert.equal(await style_of(page.locator(".conversation-list-rows strong"), "text-overflow"), "ellipsis");
    await screenshots(page, "history");
    await page.setViewportSize(PHONE);
    await assert_apart(page, ["aside", ".conversation-page-head", ".conversation-list-search", ".cv-mobile-nav"]);
    // Scrolled, the head sticks right under the shell's top bar.
    await page.evaluate(() => {
      document.querySelector(".conversation-list-rows").style.paddingBottom = "1500px";
      document.querySelector(".main-shell").scrollTop = 400;
    });
    await assert_apart(page, ["aside", ".conversation-page-head"]);
    const stuck = await page.evaluate(
      () =>
        document.querySelector(".conversation-page-head").getBoundingClientRect().top -
        document.querySelector("aside").getBoundingClientRect().bottom,
    );
    assert.equal(stuck, 0);
    await page.setViewportSize(DESKTOP);
    await page.getByRole("searchbox", { name: "搜索会话" }).fill("火锅");
    await page.getByText("没有找到匹配的会话，请试试其他关键词。").waitFor();
  });

  it("draws a history of 3,000 conversations near the view and reaches every one with the keys and by scrolling", async () => {
    const page = await guided_member();
    const now = Date.now();
    // Listed newest first: 会话0 at the top.
    demo().conversations = Array.from({ length: 3_000 }, (_, index) => ({
      id: randomUUID(),
      title: `会话${index}`,
      messages: [],
      tasks: [],
      updated: now - index * 60_000,
    }));
    await go(page, "/conversations");
    const rows = ".conversation-list-rows";
    const row = (index) =>
      page
        .locator(`${rows} > [role=listitem] > button`)
        .filter({ has: page.locator("strong").getByText(`会话${index}`, { exact: true }) });
    await row(0).waitFor();
    // The list tells assistive technology its whole size and each drawn row's place: the rows told
    // otherwise, of those drawn (at least one). Read in one go once the list has settled, its rows one
    // run between its gaps: a jump keeps the rows of the place it left until the screen is still, and
    // a read across their removal would find them taken off the page.
    const mistold = async () => {
      const settled = await page.waitForFunction(
        (where) => {
          const children = [...document.querySelector(where).children];
          const drawn = children.filter((child) => child.getAttribute("role") === "listitem");
          const run =
            drawn.length > 0 && children.indexOf(drawn.at(-1)) - children.indexOf(drawn[0]) === drawn.length - 1;
          return (
            run &&
            drawn.map((item) => [item.getAttribute("aria-setsize"), item.getAttribute("aria-posinset"), item.innerText])
          );
        },
        rows,
        { polling: "raf" },
      );
      return (await settled.jsonValue()).filter(
        ([size, place, text]) => size !== "3000" || text.match(/^会话(\d+)/)?.[1] !== String(place - 1),
      );
    };
    assert.deepEqual(await mistold(), []);
    const drawn = () => page.locator(`${rows} > [role=listitem] > button`).count();
    // Far fewer than the list: the rows near the screen and a margin either side.
    const MOST_ROWS = 300;
    assert.ok((await drawn()) < MOST_ROWS, `${await drawn()} rows drawn at the top`);

    await row(0).focus();
    const title = (text) => text.match(/^会话\d+/)?.[0];
    for (let index = 1; index <= 20; index += 1) {
      assert.equal(title(await press_in_list(page, rows, "ArrowDown")), `会话${index}`);
    }
    assert.equal(title(await press_in_list(page, rows, "End")), "会话2999");
    assert.deepEqual(await mistold(), []);
    assert.ok((await drawn()) < MOST_ROWS, `${await drawn()} rows drawn at the end`);
    assert.equal(title(await press_in_list(page, rows, "ArrowUp")), "会话2998");
    assert.equal(title(await press_in_list(page, rows, "ArrowDown")), "会话2999");
    assert.equal(title(await press_in_list(page, rows, "ArrowDown")), "会话0", "round the end to the top");
    assert.equal(title(await press_in_list(page, rows, "End")), "会话2999");
    assert.equal(title(await press_in_list(page, rows, "Home")), "会话0");

    // Scrolled a screen at a time towards it, the list reaches a row in its middle and its last.
    for (const index of [1_500, 2_999]) {
      await page.waitForFunction(
        ([where, wanted]) => {
          const titles = [...document.querySelectorAll(where + " > [role=listitem] strong")];
          const found = titles.find((title) => title.textContent === `会话${wanted}`);
          const box = found?.getBoundingClientRect();
          if (box && box.top >= 0 && box.bottom <= innerHeight) return true;
          const below = titles.every((title) => Number(title.textContent.slice(2)) < wanted);
          const step = box ? box.top - innerHeight / 2 : below ? innerHeight : -innerHeight;
          document.querySelector(".main-shell").scrollTop += step;
          return false;
        },
        [rows, index],
        { polling: "raf" },
      );
      assert.ok((await drawn()) < MOST_ROWS, `${await drawn()} rows drawn at 会话${index}`);
    }
    await row(2_999).click();
    await page.waitForURL(new RegExp(demo().conversations[2_999].id));
  });

  it("a message whose reply was dropped is re-checked after a reload with the same request id", async () => {
    const page = await guided_member();
    await start_conversation(page, FIRST);
    const thread = path_of(page);
    script({ method: "POST", path: "/api/conversations/message", drop: "after" });
    await page.getByRole("textbox", { name: "继续说明或修改" }).fill("再加一条周末的");
    await page.getByRole("button", { name: "发送需求" }).click();
    await page.getByText(/请保留原文，按原请求核对。/).waitFor();
    await page.reload();
    await page.getByText("上次请求的结果尚未确认。请返回原会话按原请求核对，避免重复提交。").waitFor();
    assert.equal(path_of(page), thread);
    assert.equal(await page.getByRole("button", { name: "发送需求" }).isDisabled(), true, "nothing new while unknown");
    // The thread read again after the reload already shows the message the service kept.
    const messages_before = sent("POST", "/api/conversations/message").length;
    await page.getByRole("button", { name: "按原请求核对" }).click();
    await received("POST", "/api/conversations/message", { count: messages_before + 1 });
    await page.locator(".conversation-message.user").filter({ hasText: "再加一条周末的" }).waitFor();
    const sends = sent("POST", "/api/conversations/message").filter((entry) => entry.body.text === "再加一条周末的");
    assert.equal(sends.length, 2);
    assert.equal(sends[0].body.requestId, sends[1].body.requestId);
    const held = demo().conversations[0].messages.filter((entry) => entry.text === "再加一条周末的");
    assert.equal(held.length, 1, "the service holds the message once");
    await page.getByRole("alert").filter({ hasText: "按原请求核对" }).waitFor({ state: "detached" });
  });

  it("typed text survives a reload and is gone after sign-out", async () => {
    const page = await guided_member();
    await front_door(page);
    await page.getByRole("textbox", { name: "描述你的任务" }).fill("还没发出去的需求");
    await page.reload();
    await page.getByRole("heading", { name: "今天想做什么？" }).waitFor();
    assert.equal(await page.getByRole("textbox", { name: "描述你的任务" }).inputValue(), "还没发出去的需求");
    assert.equal(
      await page.evaluate(() => !window.dispatchEvent(new Event("beforeunload", { cancelable: true }))),
      true,
    );

    await page.getByRole("button", { name: "退出登录" }).click();
    await page.getByRole("button", { name: "先不退出" }).click();
    assert.equal(sent("POST", "/api/logout").length, 0);
    await page.getByRole("button", { name: "退出登录" }).click();
    await page.getByText("首页或历史会话中有尚未发送的文字。").waitFor();
    await page.getByRole("button", { name: "继续退出登录" }).click();
    await page.getByRole("heading", { name: "登录工作台" }).waitFor();
    const kept = await page.evaluate(() =>
      Object.keys(sessionStorage).filter((key) => key.startsWith("selvane-conversation-draft:")),
    );
    assert.deepEqual(kept, []);
    await sign_in(page);
    await page.locator(".app-shell").waitFor();
    await front_door(page);
    assert.equal(await page.getByRole("textbox", { name: "描述你的任务" }).inputValue(), "");
  });

  it("a profile confirmation whose reply was dropped is re-checked with the same idem", async () => {
    const page = await guided_member();
    await start_conversation(page, "帮我做首次定位");
    await page.getByRole("form", { name: "当前追问" }).waitFor();
    await page.getByRole("checkbox", { name: "我已逐项核对以上真实资料并同意保存" }).check();
    script({ method: "POST", path: "/api/prompt-r1/profile", drop: "after" });
    await page.getByRole("button", { name: "确认并保存门店资料" }).click();
    await page.getByText(/请按原请求核对，避免重复保存。/).waitFor();
    await page.getByRole("button", { name: "按原请求核对" }).click();
    await page.locator(".conversation-message.user").filter({ hasText: "已确认门店资料" }).waitFor();
    const saves = await received("POST", "/api/prompt-r1/profile", { count: 2 });
    assert.equal(saves.length, 2);
    assert.deepEqual(saves[0].body, saves[1].body);
    assert.equal(saves[0].body.confirmedProfileFields.length, 12);
    const scope = demo().guided_state.scopes.find((entry) => entry.profileId === saves[0].body.profileId);
    assert.equal(scope.profileVersion, saves[0].body.expectedVersion + 1, "the profile was saved once");
    await page.getByRole("heading", { name: /智能定位引擎/ }).waitFor();
  });

  it("a prepared profile with a fact that reads 待确认 cannot be confirmed", async () => {
    const page = await guided_member();
    await start_conversation(page, "帮我做定位，城市待确认");
    await page.getByRole("checkbox", { name: "我已逐项核对以上真实资料并同意保存" }).check();
    await page.getByRole("button", { name: "确认并保存门店资料" }).click();
    await page.getByText("门店资料尚未完整，不能确认保存。").waitFor();
    assert.equal(sent("POST", "/api/prompt-r1/profile").length, 0);
  });
});
