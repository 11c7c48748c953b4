// Request cost benchmark: the CPU that one service request of the page costs, in each process it
// passes. The signed-in application makes `calls` page calls one after another (native_request, the
// two paths the shell polls), each through the real command bridge and request gate to the fake
// service over a kept TLS connection. CPU is counted as the idle benchmark counts it (utime + stime
// from /proc): the application, its WebKit web and network processes, and the private Secret Service
// (keyring daemon and bus). The same processes' CPU over an idle window of the same length (the
// shell's own polls go on meanwhile) is taken off, so what is left is the calls' own cost.
//
// Several builds can be compared in one run: their rounds alternate (a, b, a, b, ...), and the table
// gives each build's medians and their ratio to the first build.
//
// Usage: bench/request_cost/run.sh [rounds] [calls] [<label>=<earlier build>], or
//        node request_cost.mjs <rounds> <calls> <label>=<application test build> [<label>=<build> ...]
// The fake service listens on a free port, or on $CORVALA_BENCH_SERVICE_PORT when set: builds made
// before the test build read the port from its environment have it compiled in (18443).

import { setTimeout as sleep } from "node:timers/promises";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { groups, ticksByGroup, ticksPerSecond } from "../idle/processes.mjs";
import { startService } from "../../tests/e2e/support/service.js";
import { loadAverage, median } from "../figures.mjs";
import { pageCalls, polledPaths } from "./page_calls.mjs";

const [roundsText = "5", callsText = "600", ...buildArgs] =
  process.argv.slice(2);
const rounds = Number(roundsText);
const calls = Number(callsText);
const builds = buildArgs.map((arg) => {
  const [label, binary] = arg.split("=");
  return { label, binary };
});
if (builds.length === 0)
  throw new Error("name at least one build: <label>=<application test build>");

const settleMs = 5_000;

/** Ticks by group used while `work` ran, and how long it ran (ms). */
async function measure(appPid, work) {
  const before = ticksByGroup(appPid);
  const start = performance.now();
  await work();
  const elapsed = performance.now() - start;
  const after = ticksByGroup(appPid);
  return {
    elapsed,
    ticks: Object.fromEntries(
      groups.map((group) => [group, after[group] - before[group]]),
    ),
  };
}

/** One round of one build: CPU per call (ms) by group, after the idle window's share is taken off. */
async function measureBuild(build, secrets) {
  let perCall;
  await withApp(
    async (app) => {
      await app.waitForPage();
      await signIn(app);
      await sleep(settleMs);
      await pageCalls(app, 20); // the connection, the session and the page's code paths warmed
      const busy = await measure(app.pid, () => pageCalls(app, calls));
      const idle = await measure(app.pid, () => sleep(busy.elapsed));
      perCall = Object.fromEntries(
        groups.map((group) => {
          const own =
            busy.ticks[group] -
            (idle.ticks[group] * busy.elapsed) / idle.elapsed;
          return [group, (Math.max(own, 0) / ticksPerSecond / calls) * 1000];
        }),
      );
      perCall.total = groups.reduce((sum, group) => sum + perCall[group], 0);
      perCall.wallMs = busy.elapsed / calls;
    },
    { binary: build.binary, env: secrets.env },
  );
  return perCall;
}

// Idle connections are kept open for 10 minutes, so every call reuses one TLS connection.
const service = await startService({
  keepAliveMs: 10 * 60_000,
  port: Number(process.env.CORVALA_BENCH_SERVICE_PORT ?? 0),
});
const secrets = await startSecretService();
const loads = [loadAverage()];
const runs = Object.fromEntries(builds.map((build) => [build.label, []]));
try {
  for (let round = 0; round < rounds; round += 1) {
    for (const build of builds) {
      service.reset();
      runs[build.label].push(await measureBuild(build, secrets));
      console.error(
        `round ${round + 1}, ${build.label}: ${JSON.stringify(runs[build.label].at(-1))}`,
      );
    }
    loads.push(loadAverage());
  }
} finally {
  secrets.stop();
  await service.close();
}

const columns = [...groups, "total"];
const medians = Object.fromEntries(
  builds.map(({ label }) => [
    label,
    Object.fromEntries(
      [...columns, "wallMs"].map((column) => [
        column,
        median(runs[label].map((run) => run[column])),
      ]),
    ),
  ]),
);
const first = medians[builds[0].label];

console.log(
  `rounds ${rounds} (builds alternating), ${calls} calls per round, paths ${polledPaths.join(" and ")}`,
);
console.log(
  `load average (1, 5, 15 min) at the start and after each round: ${loads.join(" | ")}`,
);
for (const { label } of builds)
  console.log(
    `${label}, total per round: ${runs[label].map((run) => run.total.toFixed(2)).join(", ")} ms`,
  );
console.log(
  `| build | ${columns.join(" | ")} (ms CPU per call, medians) | x ${builds[0].label} | wall per call |`,
);
console.log(`|---|${columns.map(() => "---:").join("|")}|---:|---:|`);
for (const { label } of builds) {
  const figures = medians[label];
  console.log(
    `| ${label} | ${columns.map((column) => figures[column].toFixed(2)).join(" | ")} | ` +
      `${(figures.total / first.total).toFixed(2)} | ${figures.wallMs.toFixed(2)} ms |`,
  );
}
