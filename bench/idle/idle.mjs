// Idle benchmark: what the signed-in application costs while it waits, against a minimal WebKitGTK
// window (bench/startup/minimal_window.c) that shows an empty page. Each round starts the
// application, signs the demo account in against the fake service over TLS, waits, then measures
// CPU (utime + stime of the application and every process under it: the WebKit web and network
// processes) and RSS over one window; then visits every view of the member once, returns home and
// measures again; then starts the minimal window and measures it the same way. Handshakes are the
// TLS connections the fake service accepted during each window; it keeps idle connections open.
//
// Usage: bench/idle/run.sh [rounds], or
//        node idle.mjs <application test build> <minimal window> [rounds] [settle s] [window s]

import { readdirSync, readFileSync } from "node:fs";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { openRoute, waitForElement } from "../../tests/e2e/support/page.js";
import { servicePort, testCerts } from "../../tests/e2e/support/service.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { start_fake_service } from "../../tests/service/server.js";

const [
  appPath,
  minimalPath,
  roundsText = "3",
  settleText = "10",
  windowText = "60",
] = process.argv.slice(2);
const rounds = Number(roundsText);
const settleMs = Number(settleText) * 1000;
const windowMs = Number(windowText) * 1000;

const ticksPerSecond = 100; // USER_HZ on Linux
const pageBytes = 4096;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The member's views, each once, then home again.
const memberViews = [
  "/conversations",
  "/tools",
  "/results",
  "/membership",
  "/profiles",
  "/learning",
  "/account",
  "/account/security",
  "/preferences",
  "/home",
];

function readStat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
    return {
      name: text.slice(text.indexOf("(") + 1, text.lastIndexOf(")")),
      ppid: Number(fields[1]),
      ticks: Number(fields[11]) + Number(fields[12]),
      rssPages: Number(fields[21]),
    };
  } catch {
    return undefined; // ended meanwhile
  }
}

/** The process `root` and every process under it, with their CPU ticks and RSS. */
function processTree(root) {
  const all = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readStat(name);
    if (stat) all.set(Number(name), stat);
  }
  const tree = new Map();
  const visit = (pid) => {
    const stat = all.get(pid);
    if (!stat || tree.has(pid)) return;
    tree.set(pid, stat);
    for (const [child, childStat] of all)
      if (childStat.ppid === pid) visit(child);
  };
  visit(root);
  return tree;
}

/** CPU (% of one core), RSS (MiB) and handshakes of the tree under `root` over one window. */
async function measureWindow(root, service) {
  const before = processTree(root);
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
  };
}

async function visitEveryView(app) {
  for (const route of memberViews) {
    await openRoute(app, route);
    await waitForElement(app, ".app-shell main.workspace");
    await sleep(1500);
  }
}

async function measureApplication(service, secrets) {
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
    { binary: appPath, env: secrets.env },
  );
  return figures;
}

async function measureMinimal() {
  let figures;
  await withApp(
    async (app) => {
      while (!(await app.execute(() => document.readyState === "complete")))
        await sleep(50);
      await sleep(settleMs);
      figures = await measureWindow(app.pid);
    },
    { binary: minimalPath, name: "Minimal" },
  );
  return figures;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2
    ? sorted[middle]
    : (sorted[middle - 1] + sorted[middle]) / 2;
};
const loadAverage = () =>
  readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

const service = await start_fake_service({
  protocol: "https",
  host: "127.0.0.1",
  port: servicePort(),
  certs: testCerts,
  keepAliveMs: 10 * 60_000,
});
const secrets = await startSecretService();
const loads = [loadAverage()];
const runs = { idle: [], visited: [], minimal: [] };
try {
  for (let round = 0; round < rounds; round += 1) {
    service.reset();
    const app = await measureApplication(service, secrets);
    runs.idle.push(app.idle);
    runs.visited.push(app.visited);
    runs.minimal.push(await measureMinimal());
    loads.push(loadAverage());
    console.error(
      `round ${round + 1}: ${JSON.stringify({ ...app, minimal: runs.minimal.at(-1) })}`,
    );
  }
} finally {
  secrets.stop();
  await service.close();
}

const medians = Object.fromEntries(
  Object.entries(runs).map(([name, list]) => [
    name,
    {
      cpu: median(list.map((run) => run.cpuPercent)),
      rss: median(list.map((run) => run.rssMiB)),
      handshakes:
        name === "minimal"
          ? undefined
          : median(list.map((run) => run.handshakesPerMinute)),
    },
  ]),
);
const row = (name, figures) =>
  `| ${name} | ${figures.cpu.toFixed(3)} % | ${(figures.cpu / medians.minimal.cpu).toFixed(2)} | ` +
  `${figures.rss.toFixed(0)} MiB | ${(figures.rss / medians.minimal.rss).toFixed(2)} | ` +
  `${figures.handshakes === undefined ? "-" : figures.handshakes.toFixed(1)} |`;
const perRun = (name) =>
  runs[name]
    .map((run) => `${run.cpuPercent.toFixed(3)} %/${run.rssMiB.toFixed(0)} MiB`)
    .join(", ");

console.log(
  `rounds ${rounds}, settle ${settleMs / 1000} s, window ${windowMs / 1000} s`,
);
console.log(
  `load average (1, 5, 15 min) at the start and after each round: ${loads.join(" | ")}`,
);
console.log(`signed in, idle: ${perRun("idle")}`);
console.log(`after every view, home: ${perRun("visited")}`);
console.log(`minimal window: ${perRun("minimal")}`);
console.log(
  "| state | CPU (median, % of a core) | x minimal | RSS (median) | x minimal | TLS handshakes per minute |",
);
console.log("|---|---:|---:|---:|---:|---:|");
console.log(row("signed in, idle", medians.idle));
console.log(row("after every view, home", medians.visited));
console.log(row("minimal window", medians.minimal));
