// The whole-account export in the real application: every volume is saved through the real save
// dialog, answered here, and each file holds exactly the page the service sent; the about box names
// the application's version.

import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { By, until } from "selenium-webdriver";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { press, type, waitForElement, waitForHeading } from "./support/page.js";
import { answerSaveDialog, dialogEnv } from "./support/save_dialog.js";
import { received, startService } from "./support/service.js";
import { signInHeading } from "./support/sign_in_page.js";

const VOLUMES = 9; // the index and one page for each of the eight sections

test("the whole account is exported as JSON volumes through the save dialog; the about box shows 1.2.4", async () => {
  const service = await startService();
  const secrets = await startSecretService();
  const folder = mkdtempSync(path.join(tmpdir(), "corvala-export-"));
  const env = { ...secrets.env, ...dialogEnv };
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await waitForHeading(app, signInHeading);
        await type(app, 'input[name="phone"]', DEMO_ACCOUNT.phone);
        await type(app, 'input[name="password"]', DEMO_ACCOUNT.password);
        await press(app, "登录");
        await waitForElement(app, ".app-shell");

        // The account page's about box reads the version from the native core.
        await app.execute(() => {
          history.pushState(null, "", "/account");
          dispatchEvent(new PopStateEvent("popstate"));
        });
        await waitForHeading(app, "我的 / 关于");
        await app.execute(() => document.querySelector(".about-brand")?.setAttribute("open", ""));
        assert.match(await waitForElement(app, ".about-brand > div"), /版本 1\.2\.4 · 正式版/);

        await app.execute(() => {
          history.pushState(null, "", "/account/security/data");
          dispatchEvent(new PopStateEvent("popstate"));
        });
        await waitForHeading(app, "我的资料与导出");
        await press(app, "导出全部账号资料");
        for (let part = 1; part <= VOLUMES; part++) {
          await answerSaveDialog(env, path.join(folder, `volume-${part}.json`));
        }
        const done = `已保存全部 ${VOLUMES} 个分卷。请将同一批导出的文件一起保留。`;
        await app.call(
          app.driver.wait(until.elementLocated(By.xpath(`//p[normalize-space(.)=${JSON.stringify(done)}]`)), 10_000),
          "waiting for the export's outcome",
        );
      },
      { env },
    );
    assert.equal(exitCode, 0);

    // Each file is valid JSON and holds the page the service answered, in reading order.
    const pages = received(service, "GET", "/api/account/export").filter((request) => request.status === 200);
    assert.equal(pages.length, VOLUMES);
    const sections = ["index", "account", "profiles", "tasks", "notes", "learning", "staff", "ledger", "audit"];
    for (let part = 1; part <= VOLUMES; part++) {
      const saved = JSON.parse(readFileSync(path.join(folder, `volume-${part}.json`), "utf8"));
      assert.equal(saved.format, "selvane-account-export-v1");
      assert.equal(saved.section, sections[part - 1]);
      const query = new URL(pages[part - 1].path, "https://fake.invalid").searchParams;
      assert.equal(query.get("section") ?? "index", saved.section);
    }
    const notes = JSON.parse(readFileSync(path.join(folder, "volume-5.json"), "utf8"));
    assert.equal(JSON.parse(notes.records[0].data).content, "直播开场要先讲清楚优惠");
  } finally {
    rmSync(folder, { recursive: true, force: true });
    secrets.stop();
    await service.close();
  }
});
