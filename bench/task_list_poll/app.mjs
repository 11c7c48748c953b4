// The polled task list in the real application (release test build) under a virtual display, driven
// by WebKitWebDriver against the fake service over TLS.
// Usage: node bench/task_list_poll/app.mjs <application test build>

import { processTree } from "../idle/processes.mjs";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { startService } from "../../tests/e2e/support/service.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { update_account } from "../../tests/service/service_state.js";
import {
  ACCEPTED_CONSENT,
  SCRIPT_TOOL,
} from "../../web/tests/browser/support.js";
import { loadAverage } from "../figures.mjs";
import { changingTask, measurePolls, taskList } from "./measure.mjs";

const [appPath] = process.argv.slice(2);

/** The WebKit web process, the one that runs the page. */
function webProcess(root) {
  const [stat] = [...processTree(root).values()].filter((entry) =>
    entry.name.startsWith("WebKitWebProces"),
  );
  return { ticks: stat ? stat.ticks : 0 };
}

const service = await startService();
const secrets = await startSecretService();
try {
  const account = update_account(service.state, undefined, {});
  update_account(service.state, undefined, {
    consent: ACCEPTED_CONSENT,
    expires: Date.now() + 30 * 86_400_000,
    tasks: taskList(),
    me: {
      modules: [SCRIPT_TOOL],
      profiles: [
        {
          id: `profile-${account.id}`,
          name: "老街花店",
          data: { industry: "花店", city: "成都" },
        },
      ],
    },
  });
  await withApp(
    async (app) => {
      await app.waitForPage();
      await signIn(app);
      const load = loadAverage();
      const figures = await measurePolls({
        run: (fn, arg) => app.execute(fn, arg),
        pageProcess: () => webProcess(app.pid),
        polls: () =>
          service.requests.filter(
            (request) => request.pathname === "/api/tasks",
          ).length,
        step: () => service.take_step(changingTask),
      });
      console.log(JSON.stringify({ build: appPath, load, ...figures }));
    },
    { binary: appPath, env: secrets.env },
  );
} finally {
  secrets.stop();
  await service.close();
}
