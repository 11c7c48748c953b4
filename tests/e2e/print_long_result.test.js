// Long results printed from the real application. A weekly report of some 210,000 characters is
// drawn whole into the print snapshot before anything prints, so the print dialog opens for it; once
// that is closed, saving the result as PDF writes every section of it, to its last line: each heading,
// table row and list item once, in order, the numbered lists with their numbers. A report whose text
// is more than one print takes is refused, by either print button, with the message for a print that
// cannot be made, at once: no snapshot is drawn and the core is not asked; the buttons are free again
// and the page answers throughout, also for a report of megabytes.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { update_account } from "../service/service_state.js";
import { SCRIPT_TOOL, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForHeading, waitForXpath, xpathText } from "./support/page.js";
import { assertTextKept } from "./support/pdf.js";
import { walkRoad } from "./support/road.js";
import { received } from "./support/service.js";

const STORES = ["春熙路店", "宽窄巷店", "太古里店", "玉林店", "望江店", "锦里店", "双流店", "郫都店"];
const FLOWERS = ["roses", "lilies", "tulips", "sunflowers", "carnations", "baby's breath", "hydrangeas", "lisianthus"];

const sectionHeading = (week) => `第${week}周 ${STORES[week % STORES.length]}经营复盘`;
const flowerOf = (week) => FLOWERS[(week * 3) % FLOWERS.length];

function figures(week) {
  return { visitors: 800 + ((week * 37) % 400), orders: 120 + ((week * 13) % 90), basket: 95 + ((week * 7) % 60) };
}

// A week's table rows, cell by cell; the week's number leads each, so no row is another's twin.
function tableRows(week) {
  const { visitors, orders, basket } = figures(week);
  return [
    [week, "到店人次", visitors, visitors - 40, "+40"],
    [week, "成交单数", orders, orders - 6, "+6"],
    [week, "客单价（元）", basket, basket + 3, "-3"],
    [week, "线上订单", orders >> 2, (orders >> 2) - 2, "+2"],
  ];
}

// The week's bulleted list and its numbered one; their items name the week, so each is found once.
const actions = (week) => [
  `Move the ${flowerOf(week)} to the left of the window in week ${week}.`,
  `Add a packer on weekend afternoons of week ${week} to cut the wait.`,
  `Log waste of the ${flowerOf(week)} above five stems in week ${week}.`,
];
const steps = (week) => [`Check the cold room in week ${week}.`, `Call the grower in week ${week}.`];

// One week of a flower shop's report to its overseas partner, as the service writes them: a heading,
// paragraphs, a small table, a bulleted and a numbered list, the figures varying from week to week.
function section(week) {
  const flower = flowerOf(week);
  const { visitors, orders, basket } = figures(week);
  return [
    `## ${sectionHeading(week)}`,
    `The shop welcomed ${visitors} visitors this week and closed ${orders} orders at an average basket of ${basket} yuan. ` +
      `${flower[0].toUpperCase() + flower.slice(1)} remained the best seller at about a third of revenue; weekend traffic ` +
      "ran well above weekdays and peaked from two to five. Staff say customers most often ask how long the flowers " +
      "last, how to change the water and trim the stems, and whether same-day delivery reaches the office towers nearby.",
    [
      "| 周 | 指标 | 本周 | 上周 | 变化 |",
      "| ---: | --- | ---: | ---: | ---: |",
      ...tableRows(week).map((cells) => `| ${cells.join(" | ")} |`),
    ].join("\n"),
    actions(week)
      .map((action) => `- ${action}`)
      .join("\n"),
    steps(week)
      .map((step, index) => `${index + 1}. ${step}`)
      .join("\n"),
    `Next week: watch the waste rate of the ${flower} and agree the lunchtime delivery slots with the delivery team.`,
  ].join("\n\n");
}

const FIRST_LINE = "周报汇总开头 print-first-5d1c";
const LAST_LINE = "周报汇总结束 print-last-9e27";

/** The report of weeks 1 to `weeks`, between its first and last line. */
const report = (weeks) =>
  [FIRST_LINE, ...Array.from({ length: weeks }, (_, index) => section(index + 1)), LAST_LINE].join("\n\n");

const resultTask = (id, result) => scriptTask({ id, input: { topic: "门店周报" }, result });

const LONG_WEEKS = 215;
// 215 weeks: some 210,000 characters, 225 KB, within the 256 KiB of text one print takes.
const LONG = resultTask("8a4e2c61-0d5f-4b3a-9c7e-2f1b6d8e4a90", report(LONG_WEEKS));
// 260 weeks: 273 KB, more than one print takes.
const OVERSIZED = resultTask("8a4e2c61-0d5f-4b3a-9c7e-2f1b6d8e4a91", report(260));
// 5,600 weeks: 5.9 MB, some twenty-two prints.
const MEGABYTES = resultTask("8a4e2c61-0d5f-4b3a-9c7e-2f1b6d8e4a92", report(5_600));

const prepare = (service, account) =>
  update_account(service.state, account.phone, {
    tasks: [LONG, OVERSIZED, MEGABYTES],
    me: { modules: [SCRIPT_TOOL] },
  });

// Drawing and printing some hundred pages in the sanitised test build takes a while; these limits
// only end a hung test.
const LONG_WAIT = 180_000;

// The result's full action bar is the last one on the page.
const actionBar = "(//*[contains(@class,'result-actions')])[last()]";
const actionButton = (label) => `${actionBar}//button[normalize-space(.)=${xpathText(label)}]`;
const actionStatus = (text) => `${actionBar}//*[@role="status" and normalize-space(.)=${xpathText(text)}]`;

const printSnapshot = (app) => app.execute(() => document.getElementById("result-print-snapshot"));

// Waits for the result's first line to be drawn as the paragraph it is, unless `drawn` is false.
async function openResult(app, task, { drawn = true } = {}) {
  await openRoute(app, `/results/${task.id}`);
  await waitForHeading(app, SCRIPT_TOOL.name);
  if (drawn) await waitForXpath(app, `//p[normalize-space(.)=${xpathText(FIRST_LINE)}]`);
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

const escaped = (text) => String(text).replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// Finds each of `parts` in the PDF's text once, in order, each after the one before: none lost,
// repeated or moved. A part is a text, or a list of texts that stand in that order (a table row's
// cells, a numbered item's number and text); its words may be parted by any white space, as a line
// that wraps parts them, and it stands between white space, so "1 成交单数" is not found in "91 成交单数".
function assertInOrderOnce(text, parts) {
  let from = 0;
  for (const part of parts) {
    const words = (Array.isArray(part) ? part : [part]).flatMap((piece) => piece.split(" "));
    const pattern = new RegExp(`(?<!\\S)${words.map(escaped).join("\\s+")}(?!\\S)`, "g");
    const found = [...text.matchAll(pattern)];
    const shown = words.join(" ");
    assert.equal(found.length, 1, `"${shown}" is printed once`);
    assert.ok(found[0].index >= from, `"${shown}" follows what comes before it`);
    from = found[0].index + found[0][0].length;
  }
}

// Everything of a week that must reach the PDF, in its order.
const weekParts = (week) => [
  sectionHeading(week),
  ...tableRows(week).map((cells) => cells.map(String)),
  ...actions(week),
  ...steps(week).map((step, index) => [`${index + 1}.`, step]),
];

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
        // Every heading, table row and list item once, in the report's order, the numbered items
        // with their numbers: none lost, repeated or moved between the first line and the last.
        const text = execFileSync("pdftotext", ["-raw", pdf, "-"], { encoding: "utf8", maxBuffer: 64 << 20 });
        assertInOrderOnce(text, [
          FIRST_LINE,
          ...Array.from({ length: LONG_WEEKS }, (_, index) => weekParts(index + 1)).flat(),
          LAST_LINE,
        ]);
        assert.equal(await printSnapshot(app), null);
      },
      { prepare, saveDialogs: true, printDialogs: true },
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

const REFUSED = "打印窗口未能打开，请检查网络或先导出Word。";
const refusal = `//*[@role="alert" and .//*[normalize-space(.)=${xpathText(REFUSED)}]]`;

// Notes on the page whether a print snapshot is ever put into it from now on.
const watchForSnapshots = (app) =>
  app.execute(() => {
    window.snapshotsDrawn = 0;
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) if (node.id === "result-print-snapshot") window.snapshotsDrawn += 1;
      }
    }).observe(document.body, { childList: true });
  });

test("a result with more text than one print takes is refused at once by both print buttons, which are free again", async () => {
  await walkRoad(
    async ({ app, service }) => {
      for (const task of [OVERSIZED, MEGABYTES]) {
        // What is drawn of the text does not matter here: the buttons are pressed as soon as they are there.
        await openResult(app, task, { drawn: false });
        await watchForSnapshots(app);
        for (const label of ["打印", "保存PDF"]) {
          await press(app, actionButton(label));
          // A round trip through the page and the core while the refusal is given: the page answers.
          const version = await app.execute(() => window.__CORVALA__.core.invoke("native_app_version", {}));
          assert.equal(typeof version, "string", `${label}: the page answers`);
          await waitForXpath(app, refusal);
          await waitForPrintButtonsFree(app);
          // Refused by the page for its size: nothing was drawn, and the core asked the service nothing.
          assert.equal(await app.execute(() => window.snapshotsDrawn), 0, `${label}: no snapshot was drawn`);
          assert.deepEqual(received(service, "GET", "/api/export"), [], `${label}: no confirmation was asked`);
          await press(app, `${refusal}//button[normalize-space(.)="关闭"]`);
          await waitForXpath(app, `/html[not(${refusal})]`);
        }
      }
    },
    { prepare },
  );
});
