// The print road in the real application: a member prints a result through GTK's print dialog,
// closes it without printing and finds both print buttons free again at once, so a second print
// opens the dialog again; and closing the window or restarting while the print dialog is open ends
// the process.

import assert from "node:assert/strict";
import { test } from "node:test";
import { holdingTasks, SCRIPT_TOOL, scriptTask } from "./support/member_fixtures.js";
import { clickXpath, openRoute, waitForHeading, waitForXpath, xpathText } from "./support/page.js";
import { killMarked, processEndings, processMarker, processesWithMarker, timeUntilGone } from "./support/processes.js";
import { walkRoad } from "./support/road.js";
import { received } from "./support/service.js";

const TASK = scriptTask({
  id: "3b1f9e52-7c0d-4e8a-b6a4-5d2c9f1e0a77",
  result: "# 60秒口播脚本\n\n## 开头\n今天教你挑花。\n\n## 正文\n先看花茎，再看花瓣。",
});

const prepare = (service, account) => holdingTasks(service, account.phone, [TASK]);

// The result's full action bar is the last one on the page.
const actionBar = "(//*[contains(@class,'result-actions')])[last()]";
const printButton = (label) => `${actionBar}//button[normalize-space(.)=${xpathText(label)}]`;

async function openResult(app) {
  await openRoute(app, `/results/${TASK.id}`);
  await waitForHeading(app, SCRIPT_TOOL.name);
  // The text is drawn after the view: the action bar below it has moved to where it stays.
  await waitForXpath(app, `//p[normalize-space(.)=${xpathText("先看花茎，再看花瓣。")}]`);
}

test("a member closes the print dialog without printing, and both print buttons are free at once for the next print", async () => {
  await walkRoad(
    async ({ app, service, dialogs }) => {
      await openResult(app);
      for (let round = 0; round < 2; round++) {
        await clickXpath(app, printButton("打印"));
        await dialogs.cancel();
        // Well inside the 90 s the page waits for a print dialog that never reports its end.
        await waitForXpath(app, `${actionBar}//*[@role="status" and .="请在打印窗口选择打印机。"]`, 45_000);
        for (const label of ["保存PDF", "打印"]) {
          await waitForXpath(app, `${printButton(label)}[not(@disabled)]`, 45_000);
        }
        assert.equal(await app.execute(() => document.getElementById("result-print-snapshot")), null);
      }
      // Each print confirmed the result with the service before its dialog opened.
      assert.equal(received(service, "GET", "/api/export").length, 2);
    },
    { prepare, printDialogs: true },
  );
});

for (const { name, end } of processEndings) {
  test(`the process is gone when ${name} while the print dialog is open`, async () => {
    const marker = processMarker();
    try {
      await walkRoad(
        async ({ app, dialogs }) => {
          await openResult(app);
          const [running] = processesWithMarker(marker.text);
          await clickXpath(app, printButton("打印"));
          await dialogs.opened();
          await end(app);
          // The open dialog does not hold the process; the limit only ends a hung test.
          const gone = await timeUntilGone(marker.text, running.pid, 60_000);
          assert.ok(Number.isFinite(gone), "the process was still running a minute later");
        },
        { prepare, printDialogs: true, env: { [marker.name]: marker.value } },
      );
    } finally {
      // A restart left the program started again behind it.
      killMarked(marker.text);
    }
  });
}
