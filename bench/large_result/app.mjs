// The large-result scenario in the real application (release test build) under a virtual display,
// driven by WebKitWebDriver against the fake service over TLS. One application start per case.
// Usage: node bench/large_result/app.mjs <application test build> [limit s]

import { pageBytes, processTree } from "../idle/processes.mjs";
import { CASES, largeTask, loadAverage, measureCase } from "./measure.mjs";
import { forEachSignedIn } from "./signed_in_app.mjs";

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

await forEachSignedIn(
  appPath,
  CASES,
  largeTask,
  async (app, service, bench) => {
    const load = loadAverage();
    const figures = await measureCase(
      {
        run: (fn, arg) => app.execute(fn, arg),
        pageProcess: () => webProcess(app.pid),
        coreTicks: () => coreTicks(app.pid),
        polls: () =>
          service.requests.filter((request) => request.pathname === "/api/task")
            .length,
      },
      Number(limitText) * 1000,
    );
    console.log(JSON.stringify({ case: bench.name, load, ...figures }));
  },
);
