// The common start of the tests that use the real application signed out: the fake service and a
// private Secret Service are running, the page has loaded and shows its sign-in screen. The
// application must exit cleanly afterwards, and both are stopped whatever happened.

import assert from "node:assert/strict";
import { withApp } from "./app.js";
import { startSecretService } from "./keyring.js";
import { DEMO_ACCOUNT } from "../../service/service_state.js";
import { press, type, waitForElement, waitForHeading } from "./page.js";
import { startService } from "./service.js";

export const signInHeading = "登录工作台";

/** Signs an account (the demo account by default) in on the sign-in screen and waits for the
 *  signed-in shell. */
export async function signIn(app, who = DEMO_ACCOUNT) {
  await waitForHeading(app, signInHeading);
  await type(app, 'input[name="phone"]', who.phone);
  await type(app, 'input[name="password"]', who.password);
  await press(app, "登录");
  await waitForElement(app, ".app-shell .user strong");
}

export async function onSignInPage(scenario) {
  const service = await startService();
  const secrets = await startSecretService();
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await waitForHeading(app, signInHeading);
        await scenario({ app, service, secrets });
      },
      { env: secrets.env },
    );
    assert.equal(exitCode, 0);
  } finally {
    secrets.stop();
    await service.close();
  }
}
