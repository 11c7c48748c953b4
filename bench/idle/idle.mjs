// Idle benchmark: what the signed-in application costs while it waits, against a minimal WebKitGTK
// window (bench/startup/minimal_window.c) that shows an empty page. Each round starts the
// application, signs the demo account in against the fake service over TLS, waits, then measures
// CPU (utime + stime of the application and every process under it: the WebKit web and network
// processes) and RSS over one window; then visits every view of the member once, returns home and
// measures again; then starts the minimal window and measures it the same way. Handshakes are the
// TLS connections the fake service accepted during each window; it keeps idle connections open.
// Several applications (builds of two trees, say) are measured alike in the same rounds, each in
// turn before the minimal window, and each against the first by the median of its CPU differences
// round by round.
//
// Usage: bench/idle/run.sh [rounds] [settle s] [window s] [another test build...], or
//        node idle.mjs <application test build> <minimal window> [rounds] [settle s] [window s]
//             [another test build...]

import { setTimeout as sleep } from "node:timers/promises";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import {
  pageBytes,
  processTree,
  secretServiceProcesses,
  ticksPerSecond,
} from "./processes.mjs";
import {
  startKeptOpenService,
  visitEveryView,
  waitForMinimalPage,
} from "./session.mjs";
import { loadAverage, median } from "../figures.mjs";

const [
  appPath,
  minimalPath,
  roundsText = "3",
  settleText = "10",
  windowText = "60",
  ...otherApps
] = process.argv.slice(2);
const appPaths = [appPath, ...otherApps];
const rounds = Number(roundsText);
const settleMs = Number(settleText) * 1000;
const windowMs = Number(windowText) * 1000;

/** The ticks of the private Secret Service, on the application's behalf while it waits. */
function secretServiceTicks() {
  let ticks = 0;
  for (const stat of secretServiceProcesses().values()) ticks += stat.ticks;
  return ticks;
}

/** CPU (% of one core), RSS (MiB) and handshakes of the tree under `root` over one window, and the
 *  Secret Service's CPU ticks meanwhile. */
async function measureWindow(root, service) {
  const before = processTree(root);
  const secretBefore = secretServiceTicks();
  const handshakesBefore = service?.connections.length ?? 0;
  const start = performance.now();
  await sleep(windowMs);
  const after = processTree(root);
  const elapsed = performance.now() - start;
  let ticks = 0;
  let rssPages = 0;
  const byProcess = {};
  for (const [pid, stat] of after) {
    const used = stat.ticks - (before.get(pid)?.ticks ?? 0);
    ticks += used;
    rssPages += stat.rssPages;
    if (stat.rssPages * pageBytes > 8 << 20)
      byProcess[stat.name] = {
        cpuTicks: used,
        rssMiB: Math.round((stat.rssPages * pageBytes) / 1048576),
      };
  }
  return {
    byProcess,
    cpuPercent: ((ticks / ticksPerSecond) * 1000 * 100) / elapsed,
    rssMiB: (rssPages * pageBytes) / 1024 / 1024,
    handshakesPerMinute: service
      ? ((service.connections.length - handshakesBefore) * 60_000) / elapsed
      : undefined,
    processes: after.size,
    secretServiceTicks: secretServiceTicks() - secretBefore,
  };
}

async function measureApplication(binary, service, secrets) {
  const figures = {};
  await withApp(
    async (app) => {
      await app.waitForPage();
      await signIn(app);
      await sleep(settleMs);
      figures.idle = await measureWindow(app.pid, service);
      await visitEveryView(app);
      await sleep(settleMs);
      figures.visited = await measureWindow(app.pid, service);
    },
    { binary, env: secrets.env },
  );
  return figures;
}

async function measureMinimal() {
  let figures;
  await withApp(
    async (app) => {
      await waitForMinimalPage(app);
      await sleep(settleMs);
      figures = await measureWindow(app.pid);
    },
    { binary: minimalPath, name: "Minimal" },
  );
  return figures;
}

const service = await startKeptOpenService();
const secrets = await startSecretService();
const loads = [loadAverage()];
const apps = appPaths.map((binary) => ({ binary, idle: [], visited: [] }));
const minimal = [];
try {
  for (let round = 0; round < rounds; round += 1) {
    for (const app of apps) {
      service.reset();
      const figures = await measureApplication(app.binary, service, secrets);
      app.idle.push(figures.idle);
      app.visited.push(figures.visited);
      console.error(
        `round ${round + 1}, ${app.binary}: ${JSON.stringify(figures)}`,
      );
    }
    minimal.push(await measureMinimal());
    loads.push(loadAverage());
    console.error(
      `round ${round + 1}, minimal window: ${JSON.stringify(minimal.at(-1))}`,
    );
  }
} finally {
  secrets.stop();
  await service.close();
}

const medianOf = (list) => ({
  cpu: median(list.map((run) => run.cpuPercent)),
  rss: median(list.map((run) => run.rssMiB)),
  handshakes:
    list[0].handshakesPerMinute === undefined
      ? undefined
      : median(list.map((run) => run.handshakesPerMinute)),
});
const minimalMedian = medianOf(minimal);
// The median of the CPU differences round by round, against the first application's.
const against = (list, first) =>
  median(list.map((run, round) => run.cpuPercent - first[round].cpuPercent));
const row = (name, list, first) => {
  const figures = medianOf(list);
  return (
    `| ${name} | ${figures.cpu.toFixed(3)} % | ${(figures.cpu / minimalMedian.cpu).toFixed(2)} | ` +
    `${first ? `${against(list, first).toFixed(3)} %` : "-"} | ` +
    `${figures.rss.toFixed(0)} MiB | ${(figures.rss / minimalMedian.rss).toFixed(2)} | ` +
    `${figures.handshakes === undefined ? "-" : figures.handshakes.toFixed(1)} |`
  );
};
const perRun = (list) =>
  list
    .map(
      (run) =>
        `${run.cpuPercent.toFixed(3)} %/${run.rssMiB.toFixed(0)} MiB/${run.secretServiceTicks} Secret Service ticks`,
    )
    .join(", ");

console.log(
  `rounds ${rounds}, settle ${settleMs / 1000} s, window ${windowMs / 1000} s`,
);
console.log(
  `load average (1, 5, 15 min) at the start and after each round: ${loads.join(" | ")}`,
);
apps.forEach((app, i) => {
  console.log(`application ${i + 1}: ${app.binary}`);
  console.log(`application ${i + 1}, signed in, idle: ${perRun(app.idle)}`);
  console.log(
    `application ${i + 1}, after every view, home: ${perRun(app.visited)}`,
  );
});
console.log(`minimal window: ${perRun(minimal)}`);
console.log(
  "| application | state | CPU (median, % of a core) | x minimal | against application 1 | RSS (median) | x minimal | TLS handshakes per minute |",
);
console.log("|---|---|---:|---:|---:|---:|---:|---:|");
apps.forEach((app, i) => {
  const first = i === 0 ? undefined : apps[0];
  console.log(row(`${i + 1} | signed in, idle`, app.idle, first?.idle));
  console.log(
    row(`${i + 1} | after every view, home`, app.visited, first?.visited),
  );
});
console.log(row("- | minimal window", minimal));
