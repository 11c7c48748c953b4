// The capability input form in Chromium, mounted in the harness page inside the guided tool
// page's frame classes with the interface's stylesheet: its look at both sizes against the
// stylesheet's values, keyboard choice in the shared drop-down, the browser's own required check,
// the value rules and a submission, with axe-core on each screen.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { describe, it } from "node:test";
import { harness_suite } from "./support.js";

const AXE = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const SHOTS = "/tmp/workflow-forms";
mkdirSync(SHOTS, { recursive: true });

const WIDE = { width: 1180, height: 800 };
const PHONE = { width: 375, height: 740 };

// Colour contrast is fixed by the stylesheet's own values; every other finding fails.
async function assert_accessible(page, name) {
  await page.addScriptTag({ content: AXE });
  const findings = await page.evaluate(async () => {
    const result = await window.axe.run(document, { rules: { "color-contrast": { enabled: false } } });
    return result.violations
      .filter((violation) => violation.impact === "serious" || violation.impact === "critical")
      .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`);
  });
  assert.deepEqual(findings, [], `${name} has no serious or critical accessibility finding`);
}

const styles = (page, selector, names) =>
  page.$eval(
    selector,
    (element, wanted) =>
      Object.fromEntries(wanted.map((name) => [name, getComputedStyle(element).getPropertyValue(name)])),
    names,
  );

const column_count = (page) =>
  page.$eval(".r1-form-grid", (grid) => getComputedStyle(grid).gridTemplateColumns.split(" ").length);

describe("capability input form in the browser", () => {
  const suite = harness_suite();

  async function open_form(tool_id, viewport, options = {}) {
    const opened = await suite.open();
    await opened.page.setViewportSize(viewport);
    await opened.page.evaluate(
      ([id, mount]) => window.corvala_workflow_harness.mount_capability_form(id, mount),
      [tool_id, options],
    );
    await opened.page.waitForSelector(".r1-form-grid");
    return opened;
  }

  it("lays the weekly-batch form out in two columns at 1180 px with the shared drop-down's look", async () => {
    const { page, context, errors } = await open_form("M04-06", WIDE);
    await page.screenshot({ path: `${SHOTS}/weekly-form-1180x800.png` });

    assert.equal(await column_count(page), 2);
    const [first, second] = await page.$$eval(".r1-form-grid", (grids) =>
      getComputedStyle(grids[0]).gridTemplateColumns.split(" ").map(parseFloat),
    );
    assert.ok(Math.abs(first - second) < 1, "the two columns are equal");
    assert.deepEqual(await styles(page, ".r1-form-grid", ["row-gap", "column-gap", "margin-top"]), {
      "row-gap": "22px",
      "column-gap": "24px",
      "margin-top": "16px",
    });
    // A wide field spans the whole grid.
    const widths = await page.$$eval(".r1-form-grid", ([grid]) => ({
      grid: grid.getBoundingClientRect().width,
      wide: grid.querySelector(".r1-wide").getBoundingClientRect().width,
    }));
    assert.ok(Math.abs(widths.grid - widths.wide) < 1);

    assert.deepEqual(
      await styles(page, ".choice-trigger", [
        "display",
        "justify-content",
        "gap",
        "min-height",
        "border-top-left-radius",
        "border-top-width",
        "color",
        "background-color",
        "border-top-color",
        "font-size",
        "padding-top",
        "padding-left",
      ]),
      {
        display: "flex",
        "justify-content": "space-between",
        gap: "18px",
        "min-height": "48px",
        "border-top-left-radius": "9px",
        "border-top-width": "1px",
        color: "rgb(44, 66, 51)",
        "background-color": "rgb(254, 254, 253)",
        "border-top-color": "rgb(208, 218, 204)",
        "font-size": "15px",
        "padding-top": "11px",
        "padding-left": "13px",
      },
    );
    assert.deepEqual(await styles(page, ".r1-tool-panel .r1-field > label", ["color", "font-size", "font-weight"]), {
      color: "rgb(52, 79, 61)",
      "font-size": "14px",
      "font-weight": "650",
    });
    // On a wide screen every help shows inline and none folded.
    assert.equal(await page.locator(".r1-field-help-collapsed:visible").count(), 0);
    assert.equal(await page.locator(".r1-field-help-inline:visible").count(), 3);

    await assert_accessible(page, "weekly form at 1180 px");
    await context.close();
    assert.deepEqual(errors, []);
  });

  it("stacks the form in one column at 375 px and folds the help of fields that are not essential", async () => {
    const { page, context, errors } = await open_form("M04-06", PHONE);
    await page.screenshot({ path: `${SHOTS}/weekly-form-375x740.png` });
    assert.equal(await column_count(page), 1);
    assert.equal((await styles(page, ".choice-trigger", ["font-size"]))["font-size"], "16px");
    assert.equal((await styles(page, ".r1-form-grid", ["row-gap"]))["row-gap"], "20px");
    // The planned dates (not essential) fold their help; the frequency (a number) keeps it inline.
    const dates = page.getByRole("group", { name: "计划发布日" });
    assert.equal(await dates.locator(".r1-field-help-inline").isVisible(), false);
    assert.equal(await dates.locator(".r1-field-help-collapsed summary").isVisible(), true);
    const frequency = page.getByRole("group", { name: "本周发布次数" });
    assert.equal(await frequency.locator(".r1-field-help-inline").count(), 0, "the frequency carries no help");
    const durations = page.getByRole("group", { name: "口播目标时长" });
    assert.equal(await durations.locator(".r1-field-help-inline").isVisible(), true);
    assert.equal(await durations.locator(".r1-field-help-collapsed").isVisible(), false);
    // A date input keeps the shared input look.
    await page.getByRole("button", { name: "添加发布日期" }).click();
    const date_box = await page.getByLabel("发布日期 1").boundingBox();
    assert.ok(date_box.height >= 44 && date_box.width > 100, "the date input is not shrunk to a check box");
    await assert_accessible(page, "weekly form at 375 px");
    await context.close();
    assert.deepEqual(errors, []);
  });

  it("chooses by keyboard, lets the browser stop a missing choice, then refuses with the value rule and sends", async () => {
    const { page, context, errors } = await open_form("M04-05", WIDE);
    const submit = page.getByRole("button", { name: "确认本次内容并提交" });

    await page.getByRole("textbox", { name: "对标文案或视频文字材料", exact: true }).fill("参考口播正文");
    await submit.click();
    // The browser's own required check of the hidden value opens the drop-down at the duration.
    await page.getByRole("group", { name: "已选口播目标时长选项" }).waitFor();
    assert.equal(await page.locator(".error[role=alert]").count(), 0);
    assert.deepEqual(await page.evaluate(() => window.corvala_workflow_harness.submitted()), []);

    // Named with its label and the value it shows.
    const trigger = page.getByRole("button", { name: /^已选口播目标时长 / });
    await trigger.focus();
    await page.keyboard.press("Escape");
    await page.keyboard.press("ArrowDown");
    // The list takes the focus once it is open; a key pressed before that would go nowhere.
    await page.locator(".choice-options :focus").waitFor();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    assert.match(await trigger.innerText(), /30 秒/);
    await page.getByRole("button", { name: "已选口播目标时长 30 秒" }).waitFor();
    const options = page.locator(".choice-options");
    assert.equal(await options.count(), 0);

    await page.getByRole("checkbox", { name: "口播" }).uncheck();
    await submit.click();
    assert.equal(await page.getByRole("alert").innerText(), "请填写需要改写的内容。");
    await page.screenshot({ path: `${SHOTS}/rewrite-refused-1180x800.png` });
    await assert_accessible(page, "refused rewrite form");

    await page.getByRole("checkbox", { name: "分镜" }).check();
    await submit.click();
    await page.waitForFunction(() => window.corvala_workflow_harness.submitted().length === 1);
    const [sent] = await page.evaluate(() => window.corvala_workflow_harness.submitted());
    assert.deepEqual(sent.parameters, { duration: 30, deliverables: ["storyboard"] });
    assert.equal(sent.input.sources[0].content, "参考口播正文");
    await context.close();
    assert.deepEqual(errors, []);
  });

  it("shows an unknown capability as not available", async () => {
    const opened = await suite.open();
    await opened.page.evaluate(() => window.corvala_workflow_harness.mount_capability_form("Z99"));
    await opened.page.getByText("此能力暂不可用").waitFor();
    assert.equal(await opened.page.locator("form").count(), 0);
    await opened.context.close();
  });
});
