// What a page wake-up costs by itself: the application signed out (nothing polls), its page given one
// 2.5 s interval of a kind of work, the CPU of the application's tree counted over a window. "none"
// adds no interval; "timer" one whose callback does nothing; "bridge" one that calls an inline
// command (`native_app_version`, answered on the main thread at once) through the command bridge.
// The difference to "none", divided by the wake-ups, is what one wake-up of that kind costs.
//
// Usage: bench/idle/run.sh wakes [rounds] [window s], or
//        node page_wakes.mjs <application test build> [rounds] [window s]

import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { processTree, ticksPerSecond } from "./processes.mjs";
import { startKeptOpenService } from "./session.mjs";
import { loadAverage, median } from "../figures.mjs";

const [appPath, roundsText = "3", windowText = "120"] = process.argv.slice(2);
const rounds = Number(roundsText);
const windowMs = Number(windowText) * 1000;
const intervalMs = 2_500;
const settleMs = 10_000;
const kinds = ["none", "timer", "bridge"];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** CPU ticks per process name (the application, the web and network processes) under `root`. */
function ticksByName(root) {
  const ticks = {};
  for (const stat of processTree(root).values())
    ticks[stat.name] = (ticks[stat.name] ?? 0) + stat.ticks;
  return ticks;
}

async function measure(kind, secrets) {
  let used;
  await withApp(
    async (app) => {
      await app.waitForPage();
      await app.execute(
        (kind, intervalMs) => {
          const work = {
            timer: () => undefined,
            bridge: () => window.__CORVALA__.core.invoke("native_app_version"),
          }[kind];
          if (work) window.setInterval(work, intervalMs);
        },
        kind,
        intervalMs,
      );
      await sleep(settleMs);
      const before = ticksByName(app.pid);
      await sleep(windowMs);
      const after = ticksByName(app.pid);
      used = Object.fromEntries(
        Object.entries(after).map(([name, ticks]) => [
          name,
          ticks - (before[name] ?? 0),
        ]),
      );
    },
    { binary: appPath, env: secrets.env },
  );
  return used;
}

const service = await startKeptOpenService();
const secrets = await startSecretService();
const loads = [loadAverage()];
const runs = Object.fromEntries(kinds.map((kind) => [kind, []]));
try {
  for (let round = 0; round < rounds; round += 1) {
    for (const kind of kinds) {
      runs[kind].push(await measure(kind, secrets));
      console.error(
        `round ${round + 1} ${kind}: ${JSON.stringify(runs[kind].at(-1))}`,
      );
    }
    loads.push(loadAverage());
  }
} finally {
  secrets.stop();
  await service.close();
}

const wakes = windowMs / intervalMs;
const msPerTick = 1000 / ticksPerSecond;
const medianOf = (kind, name) =>
  median(runs[kind].map((run) => run[name] ?? 0));
const names = ["corvala-native", "WebKitWebProces", "WebKitNetworkPr"];
const figures = Object.fromEntries(
  kinds.map((kind) => [
    kind,
    Object.fromEntries(
      names.map((name) => [
        name,
        {
          ticks: medianOf(kind, name),
          msPerWake:
            ((medianOf(kind, name) - medianOf("none", name)) * msPerTick) /
            wakes,
        },
      ]),
    ),
  ]),
);
console.log(
  JSON.stringify(
    { windowSeconds: windowMs / 1000, wakes, loads, figures },
    null,
    2,
  ),
);
