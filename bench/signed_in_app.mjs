// The real application (release test build) under a virtual display, driven by WebKitWebDriver
// against the fake service over TLS, with the member (member.mjs) signed in. One application start
// per case.

import { withApp } from "../tests/e2e/support/app.js";
import { startSecretService } from "../tests/e2e/support/keyring.js";
import { startService } from "../tests/e2e/support/service.js";
import { signIn } from "../tests/e2e/support/sign_in_page.js";
import { setUpMember } from "./member.mjs";

/** For each of `cases`: the application started, the member signed in holding
 *  `tasksOf(case, profileId)`, then `run(app, service, case)`. `prepare(state, case)` changes the
 *  service's state further before the start; `env` goes into the application's environment. */
export async function forEachSignedIn(
  appPath,
  cases,
  tasksOf,
  run,
  { prepare = () => {}, env = {} } = {},
) {
  const service = await startService();
  const secrets = await startSecretService();
  try {
    for (const bench of cases) {
      service.reset();
      setUpMember(service.state, (profileId) => tasksOf(bench, profileId));
      prepare(service.state, bench);
      await withApp(
        async (app) => {
          await app.waitForPage();
          await signIn(app);
          await run(app, service, bench);
        },
        { binary: appPath, env: { ...secrets.env, ...env } },
      );
    }
  } finally {
    secrets.stop();
    await service.close();
  }
}
