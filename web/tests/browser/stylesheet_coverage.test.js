// Every class and id the stylesheet owes a rule (listed in styled_selectors.txt) has one in
// src/styles; a class placed in the markup but never styled shows the generic look unnoticed.
// And the page draws those classes on the elements they are meant for: a rule for a name the
// markup never uses styles nothing.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { ACCEPTED_CONSENT, built_page_suite, DESKTOP, go, PHONE, style_of } from "./support.js";

const styles_dir = fileURLToPath(new URL("../../src/styles/", import.meta.url));

/** The selector text before each block of a stylesheet, comments and at-rules left out. */
export function selector_texts(css) {
  const without_comments = css.replace(/\/\*[\s\S]*?\*\//g, "");
  return [...without_comments.matchAll(/([^{}]+)\{/g)]
    .map((match) => match[1].trim())
    .filter((text) => !text.startsWith("@"));
}

/** True when a selector names the token (`.name` or `#name`) whole, not as the start of a longer name. */
export function names_token(selector, token) {
  const escaped = token.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  return new RegExp(`${escaped}(?![\\w-])`).test(selector);
}

const required = readFileSync(new URL("./styled_selectors.txt", import.meta.url), "utf8")
  .split("\n")
  .map((line) => line.trim())
  .filter((line) => /^[.#][a-z]/.test(line));

const selectors = readdirSync(styles_dir)
  .filter((name) => name.endsWith(".css"))
  .flatMap((name) => selector_texts(readFileSync(join(styles_dir, name), "utf8")));

describe("stylesheet coverage", () => {
  it("reads the area stylesheets and the full list of required selectors", () => {
    assert.ok(selectors.length > 1000);
    assert.ok(required.length > 390);
    assert.deepEqual(
      required.filter((token) => !/^[.#][a-z][a-z0-9-]*$/.test(token)),
      [],
    );
  });

  it("gives every required class and id a rule", () => {
    const missing = required.filter((token) => !selectors.some((selector) => names_token(selector, token)));
    assert.deepEqual(missing, []);
  });

  it("does not count a longer name or a commented-out rule as the required one", () => {
    assert.equal(names_token(".corvala-shell .cv-page-sections-extra", ".cv-page-sections"), false);
    assert.equal(names_token(".corvala-shell .cv-page-sections > nav", ".cv-page-sections"), true);
    assert.equal(names_token("#selected-enrollment", "#selected-enrollment"), true);
    assert.deepEqual(selector_texts("/* .a { } */ .b { color: red; } @media (x) { .c { top: 0 } }"), [".b", ".c"]);
  });
});

// The guided page's elements and a conversation's workflow card, each found as a user finds it (by
// role or text, never by class), with the classes the stylesheet's rules are written for.
const by_role =
  (role, name, options = {}) =>
  (page) =>
    page.getByRole(role, { name, exact: true, ...options });
const by_text = (text) => (page) => page.getByText(text, { exact: true });
const around = (find, steps) => (page) => find(page).locator(`xpath=${Array(steps).fill("..").join("/")}`);

const scope_choice = by_role("combobox", "当前门店与平台账号");
const store_context = around(scope_choice, 3);
const group_navigation = by_role("navigation", "内容业务分组");
const submitted_tasks = by_role("region", "继续已提交的任务");
const tool_panel = around(by_role("heading", "智能选题库", { level: 2 }), 1);
const workflow_details = around(by_text("任务详情与交付范围"), 1);
const guided_page = around((page) => page.getByRole("button", { name: /^← / }), 1);
const candidate_radio = (page) => page.getByRole("radio", { name: /老板凌晨选料/ });
// A step's result is headed by its title; the title comes before the result text, which may open
// with a heading of the same words.
const result_title = (page) => page.getByRole("heading", { name: "本周选题", level: 2, exact: true }).first();
const result_head = around(result_title, 1);
const result_origin = by_text("合成演练结果，未调用真实模型。");
// A step's result, drawn alike on the guided page and in a conversation's workflow card.
const STEP_OUTPUT_ELEMENTS = [
  ["result", around(result_title, 2), ["r1-result"]],
  ["result head", result_head, ["result-head"]],
  ["result state", by_text("内容草稿"), ["tag"]],
  ["result origin", result_origin, ["result-origin"]],
  ["result text", around(by_text("两条选题供选择。"), 1), ["markdown", "r1-markdown"]],
  ["next steps", around(by_role("heading", "后续建议"), 1), ["r1-next"]],
];

const HOME_ELEMENTS = [
  ["back button", by_role("button", "← 返回工作台"), ["back", "r1-page-back"]],
  ["group navigation", group_navigation, ["r1-group-nav"]],
  ["store choice", around(scope_choice, 1), ["r1-field"]],
  ["context row", around(scope_choice, 2), ["r1-context-row"]],
  ["store context", store_context, ["r1-context"]],
  ["positioning state", (page) => page.getByText(/^定位(已|待)确认$/), ["r1-positioning"]],
  ["usage pop-over", around(by_text("次数与服务"), 1), ["r1-usage"]],
  ["usage figures", around((page) => page.getByText(/^剩余体验：/), 1), ["r1-options"]],
  ["phone profile entry", around(by_text("当前门店资料"), 2), ["r1-mobile-profile-entry"]],
  ["submitted tasks", submitted_tasks, ["panel", "r1-recent"]],
  ["support panel", around(by_text("资料与外部服务支持情况"), 1), ["panel", "r1-support"]],
];
const PROFILE_ELEMENTS = [
  ["profile form", around(by_role("checkbox", "我已核对以上 12 项真实资料"), 2), ["r1-profile-expand"]],
];
const TOOL_ELEMENTS = [
  ["back button", by_role("button", "← 返回全部能力"), ["back", "r1-page-back"]],
  ["tool panel", tool_panel, ["panel", "r1-tool-panel"]],
  ["tool switch", around(by_text("切换其他任务"), 1), ["r1-tool-switch"]],
  ["tool switch options", by_role("group", "同类任务", { includeHidden: true }), ["r1-tool-switch-options"]],
  ["tool switch option", by_role("button", "口播文案生成", { includeHidden: true }), ["r1-tool-switch-option"]],
];
const RESULT_ELEMENTS = [
  ["workflow summary", around(workflow_details, 1), ["panel", "r1-workflow-summary"]],
  ["workflow details", workflow_details, ["r1-workflow-details"]],
  ["delivery steps", (page) => workflow_details(page).getByRole("list", { includeHidden: true }), ["r1-steps"]],
  ["result step", around(by_role("heading", "第 1 步 · 智能选题库"), 1), ["panel", "r1-result-step"]],
  ["topic choice", by_role("region", "选择一条选题"), ["r1-selection"]],
  ["candidate", around(candidate_radio, 2), ["r1-candidate"]],
  ["candidate heading", around(candidate_radio, 1), ["r1-candidate-heading"]],
  ...STEP_OUTPUT_ELEMENTS,
];
const step_result = by_role("region", "第 1 步成果");
const CARD_ELEMENTS = [
  ["workflow card", around(step_result, 2), ["conversation-workflow-card"]],
  ["workflow step", around(step_result, 1), ["conversation-workflow-step"]],
  ["step result", step_result, ["conversation-inline-result"]],
  ["workflow actions", around(by_role("region", "选择一条选题"), 1), ["conversation-workflow-actions"]],
  ...STEP_OUTPUT_ELEMENTS,
];
const LEAVE_ELEMENTS = [["leave dialog actions", around(by_role("button", "先不退出"), 1), ["handoff-review-actions"]]];

/** The table's elements that lack a class they should carry, each with the classes it has. */
async function misplaced(page, elements) {
  const found = await Promise.all(
    elements.map(async ([what, find, classes]) => {
      const drawn = await find(page).evaluate((element) => [...element.classList]);
      return { what, drawn, missing: classes.filter((name) => !drawn.includes(name)) };
    }),
  );
  return found.filter((entry) => entry.missing.length > 0).map(({ what, drawn }) => `${what}: "${drawn.join(" ")}"`);
}

// Values the step result takes where it is drawn: [what, element, property, value].
const STEP_LOOK = [
  ["title size", result_title, "font-size", "22px"],
  ["head spacing", result_head, "margin-bottom", "12px"],
  ["origin colour", result_origin, "color", "rgb(104, 118, 94)"],
  ["origin spacing", result_origin, "margin-bottom", "14px"],
];
const CARD_LOOK = [
  ["title size", result_title, "font-size", "19px"],
  ["title weight", result_title, "font-weight", "650"],
  ["head rule", result_head, "border-bottom-color", "rgb(236, 239, 236)"],
  ["head spacing", result_head, "padding-bottom", "10px"],
  ["origin size", result_origin, "font-size", "11px"],
  ["origin background", result_origin, "background-color", "rgba(0, 0, 0, 0)"],
  ["origin spacing", result_origin, "margin-top", "4px"],
];

/** Each row's computed value by what it is, beside the values the table expects. */
async function looks(page, rows) {
  const read = await Promise.all(
    rows.map(async ([what, find, property]) => [what, await style_of(find(page), property)]),
  );
  return {
    drawn: Object.fromEntries(read),
    expected: Object.fromEntries(rows.map(([what, , , value]) => [what, value])),
  };
}

/** The classes drawn in the element or below it that the stylesheet is not bound to style. */
const unstyled = (element) =>
  element.evaluate(
    (root, listed) =>
      [...new Set([root, ...root.querySelectorAll("*")].flatMap((inner) => [...inner.classList]))].filter(
        (name) => !listed.includes("." + name),
      ),
    required,
  );

/** Confirms the first topic, so the workflow moves on to the script that asks for a review. */
async function reach_review(page) {
  await candidate_radio(page).check();
  await page.getByRole("button", { name: "确认这条选题" }).click();
  await page.getByRole("heading", { name: "核对本稿后继续" }).waitFor();
}

const box = (page, find) => find(page).boundingBox();

// The capability's form takes the wide main column below the store context, the submitted tasks
// the narrow column beside it.
async function assert_main_column(page) {
  const [form, recent, context] = await Promise.all(
    [tool_panel, submitted_tasks, store_context].map((find) => box(page, find)),
  );
  assert.ok(form.width > 2 * recent.width, `the form is ${form.width} px wide, the side column ${recent.width} px`);
  assert.ok(form.x + form.width <= recent.x, "the form sits left of the side column");
  assert.equal(form.x, context.x, "the form starts in the column of the store context");
  assert.ok(form.y >= context.y + context.height, "the form starts below the store context");
}

describe("the classes the guided pages draw", () => {
  const suite = built_page_suite();

  async function guided_member() {
    await suite.set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT });
    return suite.signed_in({ viewport: DESKTOP });
  }

  it("names only classes the stylesheet is bound to style", () => {
    const named = [HOME_ELEMENTS, PROFILE_ELEMENTS, TOOL_ELEMENTS, RESULT_ELEMENTS, CARD_ELEMENTS, LEAVE_ELEMENTS]
      .flat()
      .flatMap(([, , classes]) => classes);
    assert.deepEqual(
      named.filter((name) => !required.includes("." + name)),
      [],
    );
  });

  it("the capability home, its directory and its profile form", async () => {
    const page = await guided_member();
    await go(page, "/prompt-r1");
    await page.getByRole("heading", { name: "全部能力", level: 1 }).waitFor();
    assert.deepEqual(await misplaced(page, HOME_ELEMENTS), []);
    const tabs = await group_navigation(page)
      .getByRole("button")
      .evaluateAll((buttons) => buttons.map((button) => button.getBoundingClientRect()));
    assert.ok(
      tabs.every((tab, index) => index === 0 || tab.left >= tabs[index - 1].right),
      "the groups are tabs in one row",
    );
    // A capability's summary holds its name over its purpose, its state beside them.
    const summary = page.locator("summary").filter({ hasText: "智能选题库" });
    const [name, purpose] = await Promise.all(["strong", "small"].map((tag) => summary.locator(tag).boundingBox()));
    assert.ok(purpose.y >= name.y + name.height, "the purpose stands below the name");
    await page.getByRole("button", { name: "核对门店资料" }).click();
    assert.deepEqual(await misplaced(page, PROFILE_ELEMENTS), []);
  });

  it("a capability's page, whose form takes the main column beside the submitted tasks", async () => {
    const page = await guided_member();
    await go(page, "/prompt-r1/tool/M04-01");
    await tool_panel(page).waitFor();
    await assert_main_column(page);
    assert.deepEqual(await misplaced(page, TOOL_ELEMENTS), []);
    // The question of an unknown outcome spans the page and leaves the columns as they were.
    suite.service.script({ method: "POST", path: "/api/tasks", drop: "after" });
    await page.getByRole("button", { name: "确认本次内容并提交" }).click();
    await page.getByRole("heading", { name: "正在等待原操作结果" }).waitFor();
    await assert_main_column(page);
  });

  it("a workflow's summary, steps and candidates", async () => {
    const page = await guided_member();
    await go(page, "/prompt-r1/tool/M04-01");
    await page.getByRole("button", { name: "确认本次内容并提交" }).click();
    await page.getByRole("heading", { name: "选择一条选题" }).waitFor();
    assert.deepEqual(await misplaced(page, RESULT_ELEMENTS), []);
    const step = await looks(page, STEP_LOOK);
    assert.deepEqual(step.drawn, step.expected);
    await reach_review(page);
    assert.deepEqual(await unstyled(guided_page(page)), []);
  });

  it("a workflow card in a conversation, whose step result reads as part of the thread", async () => {
    const page = await guided_member();
    await go(page, "/conversations/");
    await page.getByRole("combobox", { name: "当前门店与账号" }).waitFor();
    await page.getByRole("textbox", { name: "描述你的任务" }).fill("为我的门店做3条下周可拍的短视频选题");
    await page.getByRole("button", { name: "发送需求" }).click();
    await page.getByRole("button", { name: "确认完整流程并开始制作" }).click();
    await page.getByRole("heading", { name: "选择一条选题" }).waitFor();
    assert.deepEqual(await misplaced(page, CARD_ELEMENTS), []);
    const card = await looks(page, CARD_LOOK);
    assert.deepEqual(card.drawn, card.expected);
    await page.setViewportSize(PHONE);
    assert.equal(await style_of(result_title(page), "font-size"), "17px");
    await page.setViewportSize(DESKTOP);
    await reach_review(page);
    assert.deepEqual(await unstyled(around(step_result, 2)(page)), []);
  });

  it("the question before leaving with unsent text, whose answers stack on a phone", async () => {
    const page = await guided_member();
    await go(page, "/conversations/");
    await page.getByRole("textbox", { name: "描述你的任务" }).fill("还没发出去的需求");
    await page.getByRole("button", { name: "退出登录" }).click();
    assert.deepEqual(await misplaced(page, LEAVE_ELEMENTS), []);
    await page.setViewportSize(PHONE);
    const [stay, leave] = await Promise.all(
      ["先不退出", "继续退出登录"].map((name) => box(page, by_role("button", name))),
    );
    assert.equal(stay.width, leave.width);
    assert.ok(leave.y >= stay.y + stay.height, "the answers stack");
  });
});
