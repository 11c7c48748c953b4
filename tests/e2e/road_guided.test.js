// The guided road in the real application: a member picks a capability, fills it and submits it,
// walks its steps to the end, exports the written step as TXT and Word through the save dialog and
// saves it as a PDF whose text reads back.

import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { export_file } from "../service/areas/results.js";
import { update_account } from "../service/service_state.js";
import { assertTextKept } from "./support/pdf.js";
import { clickXpath, labelledField, openRoute, type, typeInto, waitForXpath, xpathText } from "./support/page.js";
import { ACCEPTED, walkRoad } from "./support/road.js";
import { received } from "./support/service.js";

const CAPABILITY = `//details[contains(@class,'r1-capability-item')][summary[contains(.,'智能选题库')]]`;
const button = (text) => `//button[normalize-space(.)=${xpathText(text)}]`;
const label = (text) => `//label[contains(normalize-space(.),${xpathText(text)})]`;
const status = (text) => `//*[@role="status" and normalize-space(.)=${xpathText(text)}]`;

/** Clicks a button of the last step's result actions. */
function clickStepAction(app, text) {
  return app.execute((text) => {
    const bar = [...document.querySelectorAll(".r1-actions")].at(-1);
    [...bar.querySelectorAll("button")].find((element) => element.textContent.trim() === text).click();
  }, text);
}

test("a guided member picks a capability, walks its steps and exports the result as TXT, Word and PDF", async () => {
  const folder = mkdtempSync(path.join(tmpdir(), "corvala-guided-"));
  try {
    await walkRoad(
      async ({ app, service, dialogs, account }) => {
        await openRoute(app, "/prompt-r1");
        await type(app, 'input[aria-label="搜索全部能力"]', "选题");
        await clickXpath(app, `${CAPABILITY}/summary`);
        await clickXpath(app, `${CAPABILITY}//button[contains(.,'开始这项任务')]`);
        await typeInto(app, labelledField("选题数量"), "4");
        await clickXpath(app, button("确认本次内容并提交"));

        await clickXpath(app, label("老板凌晨选料"));
        await clickXpath(app, button("确认这条选题"));
        await clickXpath(app, label("1. 核对价格表述"));
        await clickXpath(app, label("2. 核对营业时间"));
        await clickXpath(app, label("本人已逐项核对，确认本稿可用于后续制作"));
        await clickXpath(app, button("保存核对确认"));
        await waitForXpath(app, `//*[contains(.,'整套已完成')]`);

        const [created] = received(service, "POST", "/api/tasks");
        assert.equal(created.body.toolId, "M04-01");
        assert.equal(created.body.parameters.count, 4);
        const copy = account.tasks.find((task) => task.module_id === "M04-02");
        for (const format of ["txt", "docx"]) {
          const file = path.join(folder, `copy.${format}`);
          await clickStepAction(app, format === "txt" ? "TXT" : "Word");
          await dialogs.answer(file);
          await waitForXpath(app, status("已保存到你选择的位置。"));
          assert.deepEqual(readFileSync(file), export_file(copy, format));
        }
        const pdf = path.join(folder, "copy.pdf");
        await clickStepAction(app, "保存PDF");
        await dialogs.answer(pdf);
        await waitForXpath(app, status("PDF已保存。"));
        assertTextKept(pdf, ["第一次来店里，先看锅底。"]);
      },
      {
        saveDialogs: true,
        prepare: (service, account) =>
          update_account(service.state, account.phone, { consent: ACCEPTED, me: { newTaskRoute: "prompt-r1" } }),
      },
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
