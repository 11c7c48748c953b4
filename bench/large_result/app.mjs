// The large-result scenario in the real application (release test build) under a virtual display,
// driven by WebKitWebDriver against the fake service over TLS. One application start per case.
// Usage: node bench/large_result/app.mjs <application test build> [limit s]

import { pageBytes, processTree } from "../idle/processes.mjs";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { startService } from "../../tests/e2e/support/service.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { update_account } from "../../tests/service/service_state.js";
import {
  ACCEPTED_CONSENT,
  SCRIPT_TOOL,
} from "../../web/tests/browser/support.js";
import { CASES, largeTask, loadAverage, measureCase } from "./measure.mjs";

const [appPath, limitText = "120"] = process.argv.slice(2);

/** The WebKit web process, the one that runs the page. */
function webProcess(root) {
  const [stat] = [...processTree(root).values()].filter((entry) =>
    entry.name.startsWith("WebKitWebProces"),
  );
  return stat
    ? { rssMiB: (stat.rssPages * pageBytes) / 1048576, ticks: stat.ticks }
    : { rssMiB: 0, ticks: 0 };
}

/** The CPU ticks of the application's own process (not the WebKit processes under it). */
function coreTicks(root) {
  const [stat] = [...processTree(root).values()].filter(
    (entry) => entry.name === "corvala-native",
  );
  return stat ? stat.ticks : 0;
}

const service = await startService();
const secrets = await startSecretService();
try {
  for (const bench of CASES) {
    service.reset();
    const account = update_account(service.state, undefined, {});
    update_account(service.state, undefined, {
      consent: ACCEPTED_CONSENT,
      expires: Date.now() + 30 * 86_400_000,
      tasks: [{ ...largeTask(bench), profile_id: `profile-${account.id}` }],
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
        const load = loadAverage();
        const figures = await measureCase(
          {
            run: (fn, arg) => app.execute(fn, arg),
            pageProcess: () => webProcess(app.pid),
            coreTicks: () => coreTicks(app.pid),
            polls: () =>
              service.requests.filter(
                (request) => request.pathname === "/api/task",
              ).length,
          },
          Number(limitText) * 1000,
        );
        console.log(JSON.stringify({ case: bench.name, load, ...figures }));
      },
      { binary: appPath, env: secrets.env },
    );
  }
} finally {
  secrets.stop();
  await service.close();
}
