// Start-up benchmark: time from process start to the page's first script having run (the start of
// DOMContentLoaded, which follows the page's module scripts), for the application and for a minimal
// WebKitGTK window that loads an empty page from a private scheme. Median of several runs each.
//
// Usage: bench/startup/run.sh [runs], or node startup.mjs <application test build> <minimal window> [runs]

import { readFileSync } from "node:fs";
import { withApp } from "../../tests/e2e/support/app.js";

const [appPath, minimalPath, runsText = "9"] = process.argv.slice(2);
const runs = Number(runsText);

const ticksPerSecond = 100; // USER_HZ on Linux
const bootTime = Number(/^btime (\d+)$/m.exec(readFileSync("/proc/stat", "utf8"))[1]) * 1000;

// Process start in epoch milliseconds (10 ms resolution).
function processStart(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return bootTime + (Number(fields[19]) / ticksPerSecond) * 1000;
}

async function measure(binary, name) {
  let elapsed;
  await withApp(
    async (app) => {
      const start = processStart(app.pid);
      const deadline = Date.now() + 30_000;
      let firstScript = 0;
      while (!firstScript && Date.now() < deadline) {
        firstScript = await app.execute(() => {
          const navigation = performance.getEntriesByType("navigation")[0];
          return navigation && navigation.domContentLoadedEventStart > 0
            ? performance.timeOrigin + navigation.domContentLoadedEventStart
            : 0;
        });
      }
      elapsed = firstScript - start;
    },
    { binary, name },
  );
  return elapsed;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const app = [];
const minimal = [];
for (let i = 0; i < runs; i += 1) {
  app.push(await measure(appPath, "Selvane"));
  minimal.push(await measure(minimalPath, "Minimal"));
}
const appMedian = median(app);
const minimalMedian = median(minimal);
console.log(`application runs (ms): ${app.map((v) => v.toFixed(0)).join(", ")}`);
console.log(`minimal window runs (ms): ${minimal.map((v) => v.toFixed(0)).join(", ")}`);
console.log(`| application | minimal window | ratio |`);
console.log(`| ${appMedian.toFixed(0)} ms | ${minimalMedian.toFixed(0)} ms | ${(appMedian / minimalMedian).toFixed(2)} |`);
