// Long results printed from the real application. A weekly report of some 210,000 characters is
// drawn whole into the print snapshot before anything prints, so the print dialog opens for it; once
// that is closed, saving the result as PDF writes every section of it, to its last line. A report
// whose text is more than one print takes is refused, by either print button, with the message for a
// print that cannot be made, and leaves the buttons free.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { update_account } from "../service/service_state.js";
import { SCRIPT_TOOL } from "./support/member_fixtures.js";
import { openRoute, waitForHeading, waitForXpath, xpathText } from "./support/page.js";
import { assertTextKept } from "./support/pdf.js";
import { walkRoad } from "./support/road.js";
import { received } from "./support/service.js";

const STORES = ["春熙路店", "宽窄巷店", "太古里店", "玉林店", "望江店", "锦里店", "双流店", "郫都店"];
const FLOWERS = ["roses", "lilies", "tulips", "sunflowers", "carnations", "baby's breath", "hydrangeas", "lisianthus"];

const sectionHeading = (week) => `第${week}周 ${STORES[week % STORES.length]}经营复盘`;

// One week of a flower shop's report to its overseas partner, as the service writes them: a heading,
// paragraphs, a small table and a list, the figures varying from week to week.
function section(week) {
  const flower = FLOWERS[(week * 3) % FLOWERS.length];
  const visitors = 800 + ((week * 37) % 400);
  const orders = 120 + ((week * 13) % 90);
  const basket = 95 + ((week * 7) % 60);
  return [
    `## ${sectionHeading(week)}`,
    `The shop welcomed ${visitors} visitors this week and closed ${orders} orders at an average basket of ${basket} yuan. ` +
      `${flower[0].toUpperCase() + flower.slice(1)} remained the best seller at about a third of revenue; weekend traffic ` +
      "ran well above weekdays and peaked from two to five. Staff say customers most often ask how long the flowers " +
      "last, how to change the water and trim the stems, and whether same-day delivery reaches the office towers nearby.",
    [
      "| 指标 | 本周 | 上周 | 变化 |",
      "| --- | ---: | ---: | ---: |",
      `| 到店人次 | ${visitors} | ${visitors - 40} | +40 |`,
      `| 成交单数 | ${orders} | ${orders - 6} | +6 |`,
      `| 客单价（元） | ${basket} | ${basket + 3} | -3 |`,
      `| 线上订单 | ${orders >> 2} | ${(orders >> 2) - 2} | +2 |`,
    ].join("\n"),
    [
      `- Move the ${flower} to the left of the window, with vase-life cards.`,
      "- Add a packer on weekend afternoons to cut the wait.",
      "- Remind regular customers to book the seasonal flowers early.",
      `- Count the ${flower} at closing every day and log any waste above five stems.`,
    ].join("\n"),
    `Next week: watch the waste rate of the ${flower}, turn the care questions customers ask into a small card for the ` +
      "counter, and agree the lunchtime delivery slots for the office towers with the delivery team.",
  ].join("\n\n");
}

const FIRST_LINE = "周报汇总开头 print-first-5d1c";
const LAST_LINE = "周报汇总结束 print-last-9e27";

/** The report of weeks 1 to `weeks`, between its first and last line. */
const report = (weeks) =>
  [FIRST_LINE, ...Array.from({ length: weeks }, (_, index) => section(index + 1)), LAST_LINE].join("\n\n");

const resultTask = (id, result) => ({
  id,
  module_id: SCRIPT_TOOL.id,
  kind: "tool",
  status: "completed",
  created: Date.now(),
  input: { topic: "门店周报" },
  generation_origin: { mode: "model" },
  result,
});

const LONG_WEEKS = 200;
// 200 weeks: some 210,000 characters, 225 KB, within the 256 KiB of text one print takes.
const LONG = resultTask("8a4e2c61-0d5f-4b3a-9c7e-2f1b6d8e4a90", report(LONG_WEEKS));
// 250 weeks: 281 KB, more than one print takes.
const OVERSIZED = resultTask("8a4e2c61-0d5f-4b3a-9c7e-2f1b6d8e4a91", report(250));

const prepare = (service, account) =>
  update_account(service.state, account.phone, { tasks: [LONG, OVERSIZED], me: { modules: [SCRIPT_TOOL] } });

// Drawing and printing some hundred pages in the sanitised test build takes a while; these limits
// only end a hung test.
const LONG_WAIT = 180_000;

// The result's full action bar is the last one on the page.
const actionBar = "(//*[contains(@class,'result-actions')])[last()]";
const actionButton = (label) => `${actionBar}//button[normalize-space(.)=${xpathText(label)}]`;
const actionStatus = (text) => `${actionBar}//*[@role="status" and normalize-space(.)=${xpathText(text)}]`;

const printSnapshot = (app) => app.execute(() => document.getElementById("result-print-snapshot"));

async function openResult(app, task) {
  await openRoute(app, `/results/${task.id}`);
  await waitForHeading(app, SCRIPT_TOOL.name);
  await waitForXpath(app, `//p[normalize-space(.)=${xpathText(FIRST_LINE)}]`);
}

// Pressed on the page itself: the action bar sits below a long text drawn near the view, whose parts
// there settle their heights just after the driver scrolls to it and move the bar under its click.
async function press(app, xpath) {
  await waitForXpath(app, xpath);
  await app.execute((xpath) => {
    document.evaluate(xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.click();
  }, xpath);
}

async function waitForPrintButtonsFree(app) {
  for (const label of ["保存PDF", "打印"]) await waitForXpath(app, `${actionButton(label)}[not(@disabled)]`);
}

test("a result of 210,000 characters opens the print dialog, and its PDF holds every section to the last line", async () => {
  const folder = mkdtempSync(path.join(tmpdir(), "corvala-print-long-"));
  try {
    await walkRoad(
      async ({ app, dialogs }) => {
        await openResult(app, LONG);

        // The dialog opens only once the snapshot holds the whole text.
        await press(app, actionButton("打印"));
        await dialogs.print.cancel(LONG_WAIT);
        await waitForXpath(app, actionStatus("请在打印窗口选择打印机。"), LONG_WAIT);
        await waitForPrintButtonsFree(app);
        assert.equal(await printSnapshot(app), null);

        // The closed print left nothing held: the PDF is the next print, of the same whole text.
        const pdf = path.join(folder, "report.pdf");
        await press(app, actionButton("保存PDF"));
        await dialogs.save.answer(pdf, LONG_WAIT);
        await waitForXpath(app, actionStatus("PDF已保存。"), LONG_WAIT);
        assertTextKept(pdf, [FIRST_LINE, LAST_LINE]);
        // Every section once, in the report's order: none lost, repeated or moved between the first
        // line and the last.
        const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8", maxBuffer: 64 << 20 });
        let from = text.indexOf(FIRST_LINE);
        for (let week = 1; week <= LONG_WEEKS; week++) {
          const heading = sectionHeading(week);
          const at = text.indexOf(heading, from);
          assert.ok(at > from, `the heading "${heading}" follows the one before it`);
          assert.equal(text.indexOf(heading, at + 1), -1, `the heading "${heading}" is printed once`);
          from = at;
        }
        assert.ok(text.indexOf(LAST_LINE, from) > from, "the last line follows the last section");
        assert.equal(await printSnapshot(app), null);
      },
      { prepare, saveDialogs: true, printDialogs: true },
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test("a result with more text than one print takes is refused by both print buttons, which are free again", async () => {
  await walkRoad(
    async ({ app, service }) => {
      await openResult(app, OVERSIZED);
      const refusal = `//*[@role="alert" and .//*[normalize-space(.)=${xpathText("打印窗口未能打开，请检查网络或先导出Word。")}]]`;
      for (const [round, label] of ["打印", "保存PDF"].entries()) {
        await press(app, actionButton(label));
        await waitForXpath(app, refusal, LONG_WAIT);
        await waitForPrintButtonsFree(app);
        assert.equal(await printSnapshot(app), null, `${label}: the snapshot is gone`);
        // Refused for its size: the service did export the text for the print to confirm.
        const exports = received(service, "GET", "/api/export");
        assert.equal(exports.length, round + 1, `${label}: one confirmation`);
        assert.equal(exports[round].path, `/api/export?id=${OVERSIZED.id}&format=txt`);
        assert.equal(exports[round].status, 200);
        await press(app, `${refusal}//button[normalize-space(.)="关闭"]`);
        await waitForXpath(app, `/html[not(${refusal})]`);
      }
    },
    { prepare },
  );
});
