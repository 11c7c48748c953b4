// The whole-account export in the real application: every volume is saved through the real save
// dialog, answered here, and each file holds exactly the page the service sent; the about box names
// the application's version.

import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { openRoute, press, waitForHeading, waitForXpath } from "./support/page.js";
import { startSaveDialogs } from "./support/save_dialog.js";
import { received, startService, waitForAnswered } from "./support/service.js";
import { signIn } from "./support/sign_in_page.js";

const VOLUMES = 9; // the index and one page for each of the eight sections

test("the whole account is exported as JSON volumes through the save dialog; the about box shows 1.2.4", async () => {
  const service = await startService();
  const secrets = await startSecretService();
  const dialogs = await startSaveDialogs();
  const folder = mkdtempSync(path.join(tmpdir(), "corvala-export-"));
  const pagesRead = () => received(service, "GET", "/api/account/export");
  let readBefore;
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await signIn(app);

        // The account page's about box reads the version from the native core.
        await openRoute(app, "/account");
        await waitForHeading(app, "我的 / 关于");
        await app.execute(() => document.querySelector(".about-brand")?.setAttribute("open", ""));
        // The version arrives from the native core after the box is drawn.
        await waitForXpath(app, "//*[contains(@class,'about-brand')]//p[normalize-space(.)='版本 1.2.4 · 正式版']");

        const readsBeforePage = pagesRead().length;
        await openRoute(app, "/account/security/data");
        await waitForHeading(app, "我的资料与导出");
        // The data page's list reads a page of its own from the same path when it appears: the export's
        // pages are counted once that read is answered, so it never lands among them.
        await waitForAnswered(
          service,
          (request) =>
            request.method === "GET" &&
            request.pathname === "/api/account/export" &&
            pagesRead().indexOf(request) >= readsBeforePage,
        );
        readBefore = pagesRead().length;
        await press(app, "导出全部账号资料");
        for (let part = 1; part <= VOLUMES; part++) {
          await dialogs.answer(path.join(folder, `volume-${part}.json`));
        }
        const done = `已保存全部 ${VOLUMES} 个分卷。请将同一批导出的文件一起保留。`;
        await waitForXpath(app, `//p[normalize-space(.)=${JSON.stringify(done)}]`);
      },
      { env: { ...secrets.env, ...dialogs.env } },
    );
    assert.equal(exitCode, 0);

    // Each file is valid JSON and holds the page the service answered, in reading order.
    // The list reads its first page again once the export has ended; that read is not the export's.
    const pages = pagesRead().slice(readBefore, readBefore + VOLUMES);
    assert.deepEqual(
      pages.map((request) => request.status),
      Array(VOLUMES).fill(200),
    );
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
    dialogs.stop();
    secrets.stop();
    await service.close();
  }
});
