// The large-result scenario in the real application (release test build) under a virtual display,
// driven by WebKitWebDriver against the fake service over TLS. One application start per case.
// Usage: node bench/large_result/app.mjs <application test build> [limit s]

import { processTree } from "../idle/processes.mjs";
import { readsOf } from "../member.mjs";
import { webKitPageProcess } from "../page_process.mjs";
import { CASES, largeTask, loadAverage, measureCase } from "./measure.mjs";
import { forEachSignedIn } from "./signed_in_app.mjs";

const [appPath, limitText = "120"] = process.argv.slice(2);

/** The CPU ticks of the application's own process (not the WebKit processes under it). */
function coreTicks(root) {
  const [stat] = [...processTree(root).values()].filter(
    (entry) => entry.name === "corvala-native",
  );
  return stat ? stat.ticks : 0;
}

await forEachSignedIn(
  appPath,
  CASES,
  largeTask,
  async (app, service, bench) => {
    const load = loadAverage();
    const figures = await measureCase(
      {
        run: (fn, arg) => app.execute(fn, arg),
        pageProcess: () => webKitPageProcess(app.pid),
        coreTicks: () => coreTicks(app.pid),
        polls: () => readsOf(service, "/api/task"),
      },
      Number(limitText) * 1000,
    );
    console.log(JSON.stringify({ case: bench.name, load, ...figures }));
  },
);
