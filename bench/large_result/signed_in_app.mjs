// The real application (release test build) under a virtual display, driven by WebKitWebDriver
// against the fake service over TLS, with a member signed in whose one task is the case's. One
// application start per case.

import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { startService } from "../../tests/e2e/support/service.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { update_account } from "../../tests/service/service_state.js";
import {
  ACCEPTED_CONSENT,
  SCRIPT_TOOL,
} from "../../web/tests/browser/support.js";

/** For each of `cases`: the application started, a member signed in whose only task is
 *  `taskOf(case)`, then `run(app, service, case)`. */
export async function forEachSignedIn(appPath, cases, taskOf, run) {
  const service = await startService();
  const secrets = await startSecretService();
  try {
    for (const bench of cases) {
      service.reset();
      const account = update_account(service.state, undefined, {});
      update_account(service.state, undefined, {
        consent: ACCEPTED_CONSENT,
        expires: Date.now() + 30 * 86_400_000,
        tasks: [{ ...taskOf(bench), profile_id: `profile-${account.id}` }],
        me: {
          modules: [SCRIPT_TOOL],
          profiles: [
            {
              id: `profile-${account.id}`,
              name: "老街花店",
              data: { industry: "花店", city: "成都", priceRange: "100元" },
            },
          ],
        },
      });
      await withApp(
        async (app) => {
          await app.waitForPage();
          await signIn(app);
          await run(app, service, bench);
        },
        { binary: appPath, env: secrets.env },
      );
    }
  } finally {
    secrets.stop();
    await service.close();
  }
}
