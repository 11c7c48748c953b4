// What a page wake-up costs by itself: the application signed out (nothing polls), its page given one
// 2.5 s interval of a kind of work, the CPU of the application's tree counted over a window. "none"
// adds no interval; "timer" one whose callback does nothing; "bridge" one that calls an inline
// command (`native_app_version`, answered on the main thread at once) through the command bridge.
// The difference to "none", divided by the wake-ups, is what one wake-up of that kind costs.
//
// Usage: bench/idle/run.sh wakes [rounds] [window s], or
//        node page_wakes.mjs <application test build> [rounds] [window s]

import { setTimeout as sleep } from "node:timers/promises";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { groups, ticksByGroup, ticksPerSecond } from "./processes.mjs";
import { startKeptOpenService } from "./session.mjs";
import { loadAverage, median } from "../figures.mjs";

const [appPath, roundsText = "3", windowText = "120"] = process.argv.slice(2);
const rounds = Number(roundsText);
const windowMs = Number(windowText) * 1000;
const intervalMs = 2_500;
const settleMs = 10_000;
const kinds = ["none", "timer", "bridge"];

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
      const before = ticksByGroup(app.pid);
      await sleep(windowMs);
      const after = ticksByGroup(app.pid);
      used = Object.fromEntries(
        groups.map((group) => [group, after[group] - before[group]]),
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
const medianOf = (kind, group) => median(runs[kind].map((run) => run[group]));
const figures = Object.fromEntries(
  kinds.map((kind) => [
    kind,
    Object.fromEntries(
      groups.map((group) => [
        group,
        {
          ticks: medianOf(kind, group),
          msPerWake:
            ((medianOf(kind, group) - medianOf("none", group)) * msPerTick) /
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
