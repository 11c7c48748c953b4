// A member exports a result from the real application: as text and as Word through the real GTK
// save dialog, answered here by keyboard (xdotool) with a path of the test's own, and as PDF, whose
// file pdfinfo reads. The saved files hold the bytes the service exported; the PDF holds the
// printed result and nothing of the page around it.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { By, until } from "selenium-webdriver";
import { export_file } from "../service/areas/results.js";
import { DEMO_ACCOUNT, update_account } from "../service/service_state.js";
import { withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { press, type, waitForElement, waitForHeading } from "./support/page.js";
import { received, startService } from "./support/service.js";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const RESULT = "# 60秒口播脚本\n\n## 开头\n今天教你挑花 e2e-marker-4711。\n\n## 正文\n先看花茎，再看花瓣。";
const TASK = {
  id: "6d5c7a0e-2f34-4a4b-9d5e-0b6f0f6c1a11",
  module_id: "P08",
  kind: "tool",
  status: "completed",
  created: Date.now(),
  input: { topic: "挑花" },
  generation_origin: { mode: "model" },
  result: RESULT,
};

/** The visible top-level windows of the display. Without a window manager they are the root's
 *  children. */
function visibleWindows() {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--maxdepth", "1", "--class", "."], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean);
  } catch {
    return []; // xdotool answers 1 when nothing matches
  }
}

/** Waits for a window that was not there before, the save dialog, and saves to `file` by typing the
 *  whole path into its name field. */
async function answerSaveDialog(before, file) {
  const deadline = Date.now() + 15_000;
  let dialog;
  while (!dialog) {
    if (Date.now() > deadline) throw new Error("no save dialog appeared");
    dialog = visibleWindows().find((window) => !before.includes(window));
    if (!dialog) await sleep(100);
  }
  await sleep(500); // the chooser fills its name field after it is shown
  const xdotool = (...args) => execFileSync("xdotool", args);
  xdotool("windowfocus", dialog);
  await sleep(200);
  xdotool("key", "--clearmodifiers", "ctrl+a");
  xdotool("type", "--delay", "15", file);
  xdotool("key", "Return");
}

/** Clicks a button of the result's full action bar (the last one on the page). */
function clickAction(app, label) {
  return app.execute((label) => {
    const bar = [...document.querySelectorAll(".result-actions")].at(-1);
    const button = [...bar.querySelectorAll("button")].find((element) => element.textContent.trim() === label);
    button.click();
  }, label);
}

async function waitForStatus(app, text) {
  const xpath = `//*[@role="status" and normalize-space(.)=${JSON.stringify(text)}]`;
  await app.call(app.driver.wait(until.elementLocated(By.xpath(xpath)), 30_000), `waiting for ${text}`, 31_000);
}

test("a result is exported as text and Word through the save dialog and saved as a PDF", async () => {
  const service = await startService();
  const secrets = await startSecretService();
  const folder = mkdtempSync(path.join(tmpdir(), "corvala-results-"));
  update_account(service.state, DEMO_ACCOUNT.phone, {
    tasks: [TASK],
    me: { modules: [{ id: "P08", name: "60秒口播脚本", points: 20, allowed: true, enabled: true }] },
  });
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await waitForHeading(app, "登录工作台");
        await type(app, 'input[name="phone"]', DEMO_ACCOUNT.phone);
        await type(app, 'input[name="password"]', DEMO_ACCOUNT.password);
        await press(app, "登录");
        await waitForElement(app, ".app-shell .user strong");
        await app.execute((target) => {
          history.pushState(null, "", target);
          dispatchEvent(new PopStateEvent("popstate"));
        }, `/results/${TASK.id}`);
        await waitForHeading(app, "60秒口播脚本", 20_000);
        await waitForElement(app, ".result-origin");

        for (const [label, format] of [
          ["TXT", "txt"],
          ["Word", "docx"],
        ]) {
          const file = path.join(folder, `export.${format}`);
          const before = visibleWindows();
          await clickAction(app, label);
          await answerSaveDialog(before, file);
          await waitForStatus(app, "已保存到你选择的位置。");
          assert.deepEqual(readFileSync(file), export_file(TASK, format), `the ${label} file holds the exported bytes`);
        }
        const exports = received(service, "GET", "/api/export");
        assert.deepEqual(
          exports.map((request) => request.path),
          [`/api/export?id=${TASK.id}&format=txt`, `/api/export?id=${TASK.id}&format=docx`],
        );

        const pdf = path.join(folder, "result.pdf");
        const before = visibleWindows();
        await clickAction(app, "保存PDF");
        await answerSaveDialog(before, pdf);
        await waitForStatus(app, "PDF已保存。");
        // The print confirmed the result's text export with the service first.
        assert.equal(received(service, "GET", "/api/export").length, 3);
        const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
        const pages = Number(/^Pages:\s+(\d+)$/m.exec(info)?.[1]);
        assert.ok(pages >= 1 && pages <= 2, `a short result prints on one or two pages, not ${pages}`);
        const [width, height] = (/^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info) ?? []).slice(1).map(Number);
        assert.ok(width > 500 && height > width, `a portrait paper page, not ${width} x ${height}`);
        assert.equal(Number(/^File size:\s+(\d+) bytes$/m.exec(info)?.[1]), statSync(pdf).size);
        const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
        assert.match(text, /e2e-marker-4711/, "the PDF holds the result");
        assert.doesNotMatch(text, /退出登录/, "and nothing of the page around it");
        // The snapshot is gone once the print has ended.
        assert.equal(await app.execute(() => document.getElementById("result-print-snapshot")), null);
      },
      { env: { ...secrets.env, GTK_USE_PORTAL: "0" } },
    );
    assert.equal(exitCode, 0);
  } finally {
    secrets.stop();
    await service.close();
    rmSync(folder, { recursive: true, force: true });
  }
});
