// A member exports a result from the real application: as text and as Word through the real GTK
// save dialog, answered here with a path of the test's own, and as PDF, whose file pdfinfo reads. The saved files hold the bytes the service exported; the PDF holds the
// printed result and nothing of the page around it. A Word file with a picture of several MiB, whose
// bytes are as good as random, is saved whole and unchanged too.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { export_file } from "../service/areas/results.js";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForElement, waitForHeading, waitForXpath } from "./support/page.js";
import { walkRoad } from "./support/road.js";
import { received } from "./support/service.js";
import { assertTextKept } from "./support/pdf.js";

const RESULT = "# 60秒口播脚本\n\n## 开头\n今天教你挑花 e2e-marker-4711。\n\n## 正文\n先看花茎，再看花瓣。";
const TASK = scriptTask({ id: "6d5c7a0e-2f34-4a4b-9d5e-0b6f0f6c1a11", result: RESULT });

/** Clicks a button of the result's full action bar (the last one on the page). */
function clickAction(app, label) {
  return app.execute((label) => {
    const bar = [...document.querySelectorAll(".result-actions")].at(-1);
    const button = [...bar.querySelectorAll("button")].find((element) => element.textContent.trim() === label);
    button.click();
  }, label);
}

function waitForStatus(app, text) {
  return waitForXpath(app, `//*[@role="status" and normalize-space(.)=${JSON.stringify(text)}]`);
}

/** Walks `scenario` signed in as the demo member, who holds `tasks` of the script tool, with the save
 *  dialogs answered and a folder of the test's own to save into, removed afterwards. */
async function walkExportRoad(tasks, scenario) {
  const folder = mkdtempSync(path.join(tmpdir(), "corvala-results-"));
  try {
    await walkRoad((road) => scenario({ ...road, folder }), {
      saveDialogs: true,
      prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, tasks),
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test("a result is exported as text and Word through the save dialog and saved as a PDF", async () => {
  await walkExportRoad([TASK], async ({ app, service, dialogs, folder }) => {
    await openRoute(app, `/results/${TASK.id}`);
    await waitForHeading(app, "60秒口播脚本");
    await waitForElement(app, ".result-origin");
    // The text is read as Markdown by the reader's worker, which the web view runs under the
    // application's own scheme: drawn as plain text, it would hold no heading.
    await waitForXpath(app, `//*[contains(@class,"cv-result-body")]//h2[.="开头"]`);

    for (const [label, format] of [
      ["TXT", "txt"],
      ["Word", "docx"],
    ]) {
      const file = path.join(folder, `export.${format}`);
      await clickAction(app, label);
      await dialogs.answer(file);
      await waitForStatus(app, "已保存到你选择的位置。");
      assert.deepEqual(readFileSync(file), export_file(TASK, format), `the ${label} file holds the exported bytes`);
    }
    const exports = received(service, "GET", "/api/export");
    assert.deepEqual(
      exports.map((request) => request.path),
      [`/api/export?id=${TASK.id}&format=txt`, `/api/export?id=${TASK.id}&format=docx`],
    );

    const pdf = path.join(folder, "result.pdf");
    await clickAction(app, "保存PDF");
    await dialogs.answer(pdf);
    await waitForStatus(app, "PDF已保存。");
    // The print confirmed the result's text export with the service first.
    assert.equal(received(service, "GET", "/api/export").length, 3);
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    const pages = Number(/^Pages:\s+(\d+)$/m.exec(info)?.[1]);
    assert.ok(pages >= 1 && pages <= 2, `a short result prints on one or two pages, not ${pages}`);
    const [width, height] = (/^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info) ?? []).slice(1).map(Number);
    assert.ok(width > 500 && height > width, `a portrait paper page, not ${width} x ${height}`);
    assert.equal(Number(/^File size:\s+(\d+) bytes$/m.exec(info)?.[1]), statSync(pdf).size);
    assertTextKept(pdf, ["60秒口播脚本", "今天教你挑花 e2e-marker-4711。", "先看花茎，再看花瓣。"]);
    assert.doesNotMatch(
      execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }),
      /退出登录/,
      "and nothing of the page around it",
    );
    // The snapshot is gone once the print has ended.
    assert.equal(await app.execute(() => document.getElementById("result-print-snapshot")), null);
  });
});

// A photo's bytes as good as random, the same at every run. Bytes like these hold brackets of every
// kind, nested by chance far deeper than any JSON reply may nest.
function picture(size, seed) {
  const blocks = [];
  for (let block = 0; block * 32 < size; block++) {
    blocks.push(createHash("sha256").update(`${seed}:${block}`).digest());
  }
  return Buffer.concat(blocks).subarray(0, size);
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

test("Word files holding a picture of several MiB are saved exactly as the service exported them", async () => {
  const tasks = [4, 7].map((mebibytes, index) => ({
    ...TASK,
    id: `6d5c7a0e-2f34-4a4b-9d5e-0b6f0f6c1a2${index}`,
    wordPicture: picture(mebibytes << 20, `picture-${mebibytes}`),
  }));
  await walkExportRoad(tasks, async ({ app, dialogs, folder }) => {
    for (const task of tasks) {
      await openRoute(app, `/results/${task.id}`);
      await waitForHeading(app, "60秒口播脚本");
      await waitForElement(app, ".result-origin");
      const file = path.join(folder, `${task.id}.docx`);
      await clickAction(app, "Word");
      // The dialog opens once the file came from the service and went to the core as byte values:
      // some seconds for megabytes in the sanitised test build.
      await dialogs.answer(file, 90_000);
      await waitForStatus(app, "已保存到你选择的位置。");
      const saved = readFileSync(file);
      const exported = export_file(task, "docx");
      assert.equal(saved.length, exported.length, `${task.id}: the whole file`);
      assert.equal(sha256(saved), sha256(exported), `${task.id}: the very bytes exported`);
    }
  });
});
