// The polled task list in the real application (release test build) under a virtual display, driven
// by WebKitWebDriver against the fake service over TLS.
// Usage: node bench/task_list_poll/app.mjs <application test build>

import { loadAverage } from "../figures.mjs";
import { readsOf } from "../member.mjs";
import { webKitPageProcess } from "../page_process.mjs";
import { forEachSignedIn } from "../signed_in_app.mjs";
import { changingTask, measurePolls, taskList } from "./measure.mjs";

const [appPath] = process.argv.slice(2);

await forEachSignedIn(
  appPath,
  ["task list"],
  taskList,
  async (app, service) => {
    const load = loadAverage();
    const figures = await measurePolls({
      run: (fn, arg) => app.execute(fn, arg),
      pageProcess: () => webKitPageProcess(app.pid),
      polls: () => readsOf(service, "/api/tasks"),
      step: () => service.take_step(changingTask),
    });
    console.log(JSON.stringify({ build: appPath, load, ...figures }));
  },
);
