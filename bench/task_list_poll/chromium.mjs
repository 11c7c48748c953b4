// The polled task list in headless Chromium against built pages and the fake service (HTTP). Builds
// named `label=<built page folder>` take turns round by round, each in a fresh browser context.
// Usage: node bench/task_list_poll/chromium.mjs <rounds> <label>=<built page folder> [...]

import { processTree } from "../idle/processes.mjs";
import {
  ACCEPTED_CONSENT,
  launch_browser,
  SCRIPT_TOOL,
  serve,
  sign_in,
} from "../../web/tests/browser/support.js";
import { update_account } from "../../tests/service/service_state.js";
import { loadAverage } from "../figures.mjs";
import { changingTask, measurePolls, taskList } from "./measure.mjs";

const [roundsText = "3", ...buildArgs] = process.argv.slice(2);
const builds = buildArgs.map((arg) => {
  const [label, dist] = arg.split("=");
  return { label, dist };
});
if (builds.length === 0)
  throw new Error("name at least one build: <label>=<built page folder>");

// The busiest Chromium process under this script: the renderer that runs the page.
function renderer() {
  const children = [...processTree(process.pid)].filter(
    ([pid]) => pid !== process.pid,
  );
  const [, stat] = children.reduce((largest, entry) =>
    entry[1].rssPages > largest[1].rssPages ? entry : largest,
  );
  return { ticks: stat.ticks };
}

const browser = await launch_browser();
try {
  for (let round = 1; round <= Number(roundsText); round += 1) {
    for (const build of builds) {
      const service = await serve(build.dist);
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
        const context = await browser.newContext({
          viewport: { width: 1180, height: 800 },
        });
        const page = await context.newPage();
        page.setDefaultTimeout(180_000);
        await page.goto(service.origin + "/login");
        await sign_in(page);
        await page.locator(".app-shell").waitFor();
        const load = loadAverage();
        const figures = await measurePolls({
          run: (fn, arg) => page.evaluate(fn, arg),
          pageProcess: renderer,
          polls: () =>
            service.requests.filter(
              (request) => request.pathname === "/api/tasks",
            ).length,
          step: () => service.take_step(changingTask),
        });
        console.log(
          JSON.stringify({ build: build.label, round, load, ...figures }),
        );
        await context.close();
      } finally {
        await service.close();
      }
    }
  }
} finally {
  await browser.close();
}
