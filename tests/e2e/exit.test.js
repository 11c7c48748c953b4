// The process ends at once when its window closes or the application restarts, even while a save
// dialog waits for the user: the dialog's command is answered as cancelled and no running task holds
// the exit back.

import assert from "node:assert/strict";
import { test } from "node:test";
import { withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { killMarked, processEndings, processMarker, processesWithMarker, timeUntilGone } from "./support/processes.js";
import { startSaveDialogs } from "./support/save_dialog.js";

/** Opens the save dialog of a text export and leaves it waiting for the user. */
async function openSaveDialog(app, dialogs) {
  await app.execute(() => {
    window.__CORVALA__.core.invoke("native_save_file", { format: "txt", bytes: [104, 105] });
  });
  await dialogs.opened();
}

for (const { name, end } of processEndings) {
  test(`the process is gone when ${name} while a save dialog is open`, async () => {
    const secrets = await startSecretService();
    const dialogs = await startSaveDialogs();
    const marker = processMarker();
    const env = { ...secrets.env, ...dialogs.env, [marker.name]: marker.value };
    let gone;
    try {
      await withApp(
        async (app) => {
          await app.waitForPage();
          const [first] = processesWithMarker(marker.text);
          await openSaveDialog(app, dialogs);
          await end(app);
          // The open dialog does not hold the process; the limit only ends a hung test.
          gone = await timeUntilGone(marker.text, first.pid, 60_000);
        },
        { env },
      );
      assert.ok(Number.isFinite(gone), "the process was still running a minute later");
    } finally {
      killMarked(marker.text);
      dialogs.stop();
      secrets.stop();
    }
  });
}
