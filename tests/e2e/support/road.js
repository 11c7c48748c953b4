// The common frame of a road walked in the real application: the fake service and an unlocked Secret
// Service running, optionally save or print dialogs answered, the account prepared and signed in on
// the page. The application must exit cleanly afterwards, and everything is stopped whatever happened.
//
//   await walkRoad(async ({ app, service, dialogs, account }) => { ... }, { prepare, saveDialogs: true });
//   // both kinds: dialogs.save answers save dialogs, dialogs.print print dialogs
//   await walkRoad(async ({ dialogs }) => { ... }, { saveDialogs: true, printDialogs: true });

import assert from "node:assert/strict";
import { account_by_phone, DEMO_ACCOUNT } from "../../service/service_state.js";
import { startAccessibilityBus } from "./accessibility_bus.js";
import { withApp } from "./app.js";
import { startSecretService } from "./keyring.js";
import { printDialogsOn, startPrintDialogs } from "./print_dialog.js";
import { saveDialogsOn, startSaveDialogs } from "./save_dialog.js";
import { startService } from "./service.js";
import { signIn } from "./sign_in_page.js";

/** Current AI consent, as the fake service records it. */
export const ACCEPTED = Object.freeze({ state: "accepted", acceptedVersion: "2024-11" });

// The application joins one accessibility bus, so both kinds of dialog are answered on the same.
async function startSaveAndPrintDialogs() {
  const bus = await startAccessibilityBus();
  return { env: bus.env, save: saveDialogsOn(bus), print: printDialogsOn(bus), stop: bus.stop };
}

/**
 * `prepare(service, account)` sets up the service's state for `who` (default the demo account)
 * before the application starts; `scenario` runs signed in as `who`. `env` goes into the
 * application's environment.
 */
export async function walkRoad(
  scenario,
  { prepare = () => {}, saveDialogs = false, printDialogs = false, who = DEMO_ACCOUNT, env = {} } = {},
) {
  const service = await startService();
  const secrets = await startSecretService();
  const startDialogs =
    saveDialogs && printDialogs
      ? startSaveAndPrintDialogs
      : saveDialogs
        ? startSaveDialogs
        : printDialogs
          ? startPrintDialogs
          : undefined;
  const dialogs = await startDialogs?.();
  try {
    const account = account_by_phone(service.state, who.phone);
    prepare(service, account);
    const { exitCode, stderr } = await withApp(
      async (app) => {
        await app.waitForPage();
        await signIn(app, who);
        await scenario({ app, service, dialogs, account: account_by_phone(service.state, who.phone) });
      },
      { env: { ...secrets.env, ...dialogs?.env, ...env } },
    );
    assert.equal(exitCode, 0, `the application's log:\n${stderr.slice(-8_000)}`);
  } finally {
    dialogs?.stop();
    secrets.stop();
    await service.close();
  }
}
