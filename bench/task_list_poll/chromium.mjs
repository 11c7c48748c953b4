// The polled task list in headless Chromium against built pages and the fake service (HTTP). Builds
// named `label=<built page folder>` take turns round by round, each in a fresh browser context.
// Usage: node bench/task_list_poll/chromium.mjs <rounds> <label>=<built page folder> [...]

import { launch_browser, serve } from "../../web/tests/browser/support.js";
import { loadAverage } from "../figures.mjs";
import { readsOf, setUpMember } from "../member.mjs";
import { chromiumPageProcess } from "../page_process.mjs";
import { signedInPage } from "../signed_in_page.mjs";
import { changingTask, measurePolls, taskList } from "./measure.mjs";

const [roundsText = "3", ...buildArgs] = process.argv.slice(2);
const builds = buildArgs.map((arg) => {
  const [label, dist] = arg.split("=");
  return { label, dist };
});
if (builds.length === 0)
  throw new Error("name at least one build: <label>=<built page folder>");

const browser = await launch_browser();
try {
  for (let round = 1; round <= Number(roundsText); round += 1) {
    for (const build of builds) {
      const service = await serve(build.dist);
      try {
        setUpMember(service.state, taskList);
        const { page, context } = await signedInPage(browser, service.origin);
        const load = loadAverage();
        const figures = await measurePolls({
          run: (fn, arg) => page.evaluate(fn, arg),
          pageProcess: chromiumPageProcess,
          polls: () => readsOf(service, "/api/tasks"),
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
