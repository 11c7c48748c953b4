// The AI statement links on the registration screen open in the user's browser: a click hands the
// link's https: address to the desktop's default opener (here a recording stand-in registered as the
// https handler) and the application's window stays where it was. Any other new-window request is
// refused and reaches no opener.

import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { By } from "selenium-webdriver";
import { AI_NOTICE } from "../service/contract.js";
import { withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { openRoute, waitForXpath, waitForHeading } from "./support/page.js";
import { startService } from "./support/service.js";
import { signInHeading } from "./support/sign_in_page.js";

/** A desktop whose default https: handler writes each address it is given to a file. */
function recordingOpener() {
  const dir = mkdtempSync(path.join(tmpdir(), "corvala-opener-"));
  const opened = path.join(dir, "opened.txt");
  const recorder = path.join(dir, "record-opened");
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(recorder, 0o755);
  const applications = path.join(dir, "applications");
  mkdirSync(applications);
  writeFileSync(
    path.join(applications, "corvala-recording-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${recorder} %u\n` +
      "MimeType=x-scheme-handler/https;\nNoDisplay=true\n",
  );
  const defaults = "[Default Applications]\nx-scheme-handler/https=corvala-recording-browser.desktop\n";
  writeFileSync(path.join(applications, "mimeapps.list"), defaults);
  writeFileSync(path.join(dir, "mimeapps.list"), defaults);
  return {
    env: {
      XDG_DATA_DIRS: [dir, process.env.XDG_DATA_DIRS || "/usr/local/share:/usr/share"].join(":"),
      XDG_CONFIG_DIRS: dir,
      GTK_USE_PORTAL: "0",
    },
    opened: () => (existsSync(opened) ? readFileSync(opened, "utf8").split("\n").filter(Boolean) : []),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

async function waitUntil(condition, what, ms = 60_000) {
  const deadline = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`${what} within ${ms} ms`);
    await sleep(50);
  }
}

async function clickLink(app, text) {
  const link = await app.call(app.driver.findElement(By.xpath(`//a[normalize-space(.)=${JSON.stringify(text)}]`)));
  await app.call(link.click(), `clicking ${text}`);
}

test("each statement link opens its https: address in the user's browser, and nothing else opens", async () => {
  const service = await startService();
  const secrets = await startSecretService();
  const opener = recordingOpener();
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await waitForHeading(app, signInHeading);
        await openRoute(app, "/register");
        // The statement sits in a folded section of the registration form.
        await waitForXpath(app, '//summary[normalize-space(.)="AI 使用与数据说明"]');
        const section = await app.call(
          app.driver.findElement(By.xpath('//summary[normalize-space(.)="AI 使用与数据说明"]')),
        );
        await app.call(section.click(), "unfolding the AI statement");
        await waitForXpath(app, '//a[normalize-space(.)="服务方处理条款"]');
        const page = await app.execute(() => location.href);

        const links = [
          { text: "服务方隐私政策", address: AI_NOTICE.providerPrivacyUrl },
          { text: "服务方处理条款", address: AI_NOTICE.providerTermsUrl },
        ];
        for (const [index, { text, address }] of links.entries()) {
          await clickLink(app, text);
          await waitUntil(() => opener.opened().length > index, `the opener was not asked to open ${address}`);
          assert.equal(opener.opened()[index], address);
          assert.equal(await app.execute(() => location.href), page, "the window stays where it was");
          assert.equal((await app.call(app.driver.getAllWindowHandles())).length, 1, "no window of its own");
        }

        // New-window links to anything but an https: address: refused, and no opener is asked.
        const refused = ["http://www.example.com/plain", "ftp://www.example.com/file", "data:text/html,<p>x</p>"];
        await app.execute((addresses) => {
          for (const [index, address] of addresses.entries()) {
            const link = document.createElement("a");
            link.href = address;
            link.target = "_blank";
            link.textContent = `refused link ${index}`;
            document.body.append(link);
          }
        }, refused);
        for (const index of refused.keys()) await clickLink(app, `refused link ${index}`);
        // A last https: link proves the clicks before it were read by then.
        await app.execute(() => {
          const link = document.createElement("a");
          link.href = "https://www.example.com/last";
          link.target = "_blank";
          link.textContent = "last link";
          document.body.append(link);
        });
        await clickLink(app, "last link");
        await waitUntil(() => opener.opened().length > links.length, "the last link was not opened");
        assert.deepEqual(opener.opened(), [...links.map((link) => link.address), "https://www.example.com/last"]);
        assert.equal(await app.execute(() => location.href), page);
        assert.equal((await app.call(app.driver.getAllWindowHandles())).length, 1);
      },
      { env: { ...secrets.env, ...opener.env } },
    );
    assert.equal(exitCode, 0);
  } finally {
    opener.remove();
    secrets.stop();
    await service.close();
  }
});
