// Start-up benchmark, in rounds, each application and the minimal window in turn:
// - first script: from process start to the page's first script having run (the start of
//   DOMContentLoaded, which follows the page's module scripts), for each application and for a
//   minimal WebKitGTK window that loads an empty page from a private scheme;
// - signed-in start: from process start to the member's home shown (a place of the workspace
//   holds text and no "正在读取" status is left in it, judged in the page on every animation
//   frame), for each application started again with the session its first run signed in.
// Each also on the page's own clock, from its navigation's start, which leaves out the start of the
// process and of WebKit's own processes (the same for every build, and the noisiest part on a busy
// machine). Medians of the rounds. Several applications (builds of two trees, say) are measured
// alike in the same rounds, each against the first by the median of its differences round by round.
//
// Usage: bench/startup/run.sh [runs], or
//   node startup.mjs <minimal window> <runs> <application test build> [<another test build>...]

import { setTimeout as sleep } from "node:timers/promises";
import { readFileSync } from "node:fs";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { startService } from "../../tests/e2e/support/service.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { loadAverage, median } from "../figures.mjs";

const [minimalPath, runsText, ...appPaths] = process.argv.slice(2);
const runs = Number(runsText);
if (!minimalPath || !(runs > 0) || appPaths.length === 0) {
  console.error("usage: node startup.mjs <minimal window> <runs> <application test build> [...]");
  process.exit(2);
}

const ticksPerSecond = 100; // USER_HZ on Linux
const bootTime = Number(/^btime (\d+)$/m.exec(readFileSync("/proc/stat", "utf8"))[1]) * 1000;

// Process start in epoch milliseconds (10 ms resolution).
function processStart(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return bootTime + (Number(fields[19]) / ticksPerSecond) * 1000;
}

// Asks the page until `script` answers [epoch ms, ms since the navigation's start]; a script run while the page is still being replaced
// (the first address before the application's own) fails and is asked again.
async function pageTime(app, script, asynchronous = false) {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    const time = await (asynchronous ? app.executeAsync(script) : app.execute(script)).catch(() => null);
    if (time) return time;
    await sleep(10);
  }
  throw new Error("the page did not answer within 30 s");
}

function firstScriptTime(app) {
  return pageTime(app, () => {
    const navigation = performance.getEntriesByType("navigation")[0];
    return navigation && navigation.domContentLoadedEventStart > 0
      ? [performance.timeOrigin + navigation.domContentLoadedEventStart, navigation.domContentLoadedEventStart]
      : null;
  });
}

// The first animation frame in which the home shows; NaN when it already showed at the first look
// (the watch began too late to time it).
function homeShownTime(app) {
  return pageTime(
    app,
    (done) => {
      const shows = () => {
        const workspace = document.querySelector(".app-shell main.workspace");
        if (!workspace) return false;
        const loading = [...workspace.querySelectorAll('[role="status"]')].some((status) =>
          status.textContent.startsWith("正在读取"),
        );
        const places = workspace.querySelectorAll("section.cv-view-frame:not([hidden])");
        return !loading && [...places].some((place) => place.innerText.trim() !== "");
      };
      if (shows()) return done([Number.NaN, Number.NaN]);
      const look = () =>
        shows() ? done([performance.timeOrigin + performance.now(), performance.now()]) : requestAnimationFrame(look);
      requestAnimationFrame(look);
    },
    true,
  );
}

async function measure(binary, name, watch, env = {}) {
  let elapsed;
  await withApp(
    async (app) => {
      const start = processStart(app.pid);
      const [time, inPage] = await watch(app);
      elapsed = { fromProcess: time - start, inPage };
    },
    { binary, name, env },
  );
  return elapsed;
}

const service = await startService();
const apps = [];
try {
  // Each application signs the demo account in once, in a Secret Service and data folder of its own
  // that its signed-in starts then find.
  for (const binary of appPaths) {
    const secrets = await startSecretService();
    apps.push({ binary, secrets, firstScript: [], signedIn: [] });
    await withApp((app) => signIn(app), { binary, env: secrets.env });
  }
  const minimal = [];
  const loads = [loadAverage()];
  for (let round = 0; round < runs; round += 1) {
    for (const app of apps) app.firstScript.push(await measure(app.binary, "Selvane", firstScriptTime));
    minimal.push(await measure(minimalPath, "Minimal", firstScriptTime));
    for (const app of apps) app.signedIn.push(await measure(app.binary, "Selvane", homeShownTime, app.secrets.env));
    loads.push(loadAverage());
  }

  const timed = (values) => values.filter((value) => !Number.isNaN(value));
  const ms = (values) => values.map((value) => (Number.isNaN(value) ? "late" : value.toFixed(0))).join(", ");
  const of = (values, clock) => values.map((value) => value[clock]);
  // The median of the differences round by round, against the first application's.
  const against = (values, first) => median(timed(values.map((value, round) => value - first[round])));
  const clocks = [
    ["fromProcess", "from process start"],
    ["inPage", "on the page's clock"],
  ];
  console.log(`load average at the start and after each round: ${loads.join(" | ")}`);
  for (const [clock, said] of clocks) {
    console.log(`minimal window, first script, ${said} (ms): ${ms(of(minimal, clock))}`);
    apps.forEach((app, i) => {
      console.log(`application ${i + 1}, first script, ${said} (ms): ${ms(of(app.firstScript, clock))}`);
      console.log(`application ${i + 1}, signed-in start to home, ${said} (ms): ${ms(of(app.signedIn, clock))}`);
    });
  }
  apps.forEach((app, i) => console.log(`application ${i + 1}: ${app.binary}`));
  console.log(
    "| application | clock | first script | minimal window | ratio | against application 1 | signed-in start to home | against application 1 |",
  );
  console.log("|---|---|---:|---:|---:|---:|---:|---:|");
  for (const [clock, said] of clocks) {
    const minimalMedian = median(of(minimal, clock));
    apps.forEach((app, i) => {
      const first = of(app.firstScript, clock);
      const home = of(app.signedIn, clock);
      const firstMedian = median(first);
      console.log(
        `| ${i + 1} | ${said} | ${firstMedian.toFixed(0)} ms | ${minimalMedian.toFixed(0)} ms | ` +
          `${clock === "fromProcess" ? (firstMedian / minimalMedian).toFixed(2) : "-"} | ${against(first, of(apps[0].firstScript, clock)).toFixed(0)} ms | ` +
          `${median(timed(home)).toFixed(0)} ms | ${against(home, of(apps[0].signedIn, clock)).toFixed(0)} ms |`,
      );
    });
  }
} finally {
  for (const app of apps) app.secrets.stop();
  await service.close();
}
