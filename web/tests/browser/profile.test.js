// The business profile editor in Chromium against the fake service: a renamed nickname stays
// renamed through a second save and leaves nothing unsaved behind, and the first-use screen shows
// the sign-out warning, its discard question and a failed sign-out.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { ACCEPTED_CONSENT, built_page_suite, DEMO, DESKTOP, go, path_of, sign_in } from "./support.js";

const CONFIRM = "我已核对本页填写的经营资料真实、准确";
const TEXT_PROFILE_UNSAVED = "门店资料尚未保存，请保存或放弃本次修改后再退出。";

describe("the business profile editor", () => {
  const suite = built_page_suite();
  const { open, sent, set_account } = suite;

  const service_account = () =>
    [...suite.service.state.accounts.values()].find((account) => account.phone === DEMO.phone);

  async function fill_required_facts(page) {
    await page.getByRole("group", { name: "行业大类常用选项" }).getByRole("button", { name: "餐饮美食" }).click();
    await page.getByRole("group", { name: "目标客群常用选项" }).getByRole("button", { name: "上班族" }).click();
    await page.getByRole("group", { name: "主营项目常用选项" }).getByRole("button", { name: "火锅" }).click();
  }

  async function first_use_screen(page) {
    await sign_in(page);
    await page.getByRole("heading", { name: "填写经营资料" }).waitFor();
  }

  const sign_in_page = (page) => page.getByRole("heading", { name: "登录工作台" }).waitFor();

  it("a renamed nickname saved twice keeps the new name, and signing out goes ahead", async () => {
    await set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT, name: "老名字" });
    const page = await suite.signed_in({ viewport: DESKTOP });
    await go(page, "/profiles");
    await page.getByRole("heading", { name: "我的经营资料" }).waitFor();
    const nickname = page.getByRole("textbox", { name: "昵称 *" });
    await nickname.fill("新名字");
    await fill_required_facts(page);
    await page.getByRole("checkbox", { name: "抖音" }).check();
    await page.getByRole("checkbox", { name: CONFIRM }).check();
    await page.getByRole("button", { name: "保存资料" }).click();
    await page.getByRole("status").filter({ hasText: "资料已保存。" }).waitFor();
    // The account re-read has brought the new name to the menu.
    await page.locator(".app-shell .user strong").filter({ hasText: "新名字" }).waitFor();
    assert.equal(await nickname.inputValue(), "新名字");

    await page.getByRole("checkbox", { name: CONFIRM }).check();
    await page.getByRole("button", { name: "保存资料" }).click();
    await page.waitForFunction(() => document.querySelector("form[aria-busy=true]") === null);
    assert.equal(sent("POST", "/api/business-profile").length, 2);
    assert.deepEqual(
      sent("POST", "/api/account/nickname").map((request) => request.body),
      [{ name: "新名字" }],
    );
    assert.equal(service_account().name, "新名字");

    await page.locator(".sidebar-bottom").getByRole("button", { name: "退出登录" }).click();
    await sign_in_page(page);
    assert.equal(await page.getByText(TEXT_PROFILE_UNSAVED).count(), 0);
  });

  it("signing out of the first-use screen with edits warns there; discarding them lets it go ahead", async () => {
    await set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT, name: "" });
    const page = await open("/login", { viewport: DESKTOP });
    await first_use_screen(page);
    const nickname = page.getByRole("textbox", { name: "昵称 *" });
    await nickname.fill("新门店");
    await fill_required_facts(page);

    await page.getByRole("button", { name: "退出登录" }).click();
    await page
      .locator(".business-profile-onboarding")
      .getByRole("alert")
      .filter({ hasText: TEXT_PROFILE_UNSAVED })
      .waitFor();
    assert.equal(sent("POST", "/api/logout").length, 0);
    assert.equal(path_of(page), "/business-profile");

    // Asked first: keeping on editing leaves the edits in place.
    await page.getByRole("button", { name: "放弃本次修改" }).click();
    const question = page.locator(".profile-discard");
    await question.getByRole("button", { name: "继续编辑" }).click();
    assert.equal(await question.count(), 0);
    assert.equal(await nickname.inputValue(), "新门店");

    await page.getByRole("button", { name: "放弃本次修改" }).click();
    await question.getByRole("button", { name: "确认放弃" }).click();
    assert.equal(await nickname.inputValue(), "");
    assert.equal(await page.getByRole("textbox", { name: "行业大类 *" }).inputValue(), "");
    assert.equal(await page.getByRole("button", { name: "放弃本次修改" }).count(), 0);

    await page.getByRole("button", { name: "退出登录" }).click();
    await sign_in_page(page);
    assert.equal(sent("POST", "/api/logout").length, 1);
  });

  it("a failed sign-out on the first-use screen shows its error there", async () => {
    await set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT, name: "" });
    const page = await open("/login", { viewport: DESKTOP });
    await first_use_screen(page);
    suite.service.script({ method: "POST", path: "/api/logout", status: 503, body: { error: "退出服务暂不可用" } });
    await page.getByRole("button", { name: "退出登录" }).click();
    const strip = page.locator(".business-profile-onboarding > .error");
    await strip.filter({ hasText: "退出服务暂不可用" }).waitFor();
    await strip.getByRole("button", { name: "关闭" }).click();
    assert.equal(await strip.count(), 0);
    await page.getByRole("heading", { name: "填写经营资料" }).waitFor();
  });
});
