// Where the CPU of page requests goes: signs the demo account in as request_cost.mjs does, then
// records `perf record -g` on the application's processes and the private Secret Service (keyring
// daemon and bus) while `calls` page calls run, and prints the CPU ticks of each thread meanwhile.
// Read the profile afterwards with `perf report -i <folder>/perf.data --sort pid,dso,sym`.
//
// Usage: bench/request_cost/run.sh profile [calls] [frames|dwarf], or
//        node profile.mjs <application test build> <folder> [calls] [frames|dwarf]

import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { startService } from "../../tests/e2e/support/service.js";
import {
  processTree,
  secretServiceProcesses,
  threadTicks,
} from "../idle/processes.mjs";
import { pageCalls } from "./page_calls.mjs";

const [binary, folder, callsText = "3000", stacks = "frames"] =
  process.argv.slice(2);
const calls = Number(callsText);
// Frame pointers are cheap but end in libraries built without them; DWARF stacks go through them.
const callGraph =
  stacks === "dwarf"
    ? ["--call-graph", "dwarf,16384", "-F", "299"]
    : ["-g", "-F", "999"];

/** The application's processes and the Secret Service this script started, by pid. */
function measuredProcesses(appPid) {
  return new Map([...processTree(appPid), ...secretServiceProcesses()]);
}

/** Starts `perf record -g` on `pids`; resolves to a function that stops it and waits for it. */
async function startRecording(pids) {
  const perf = spawn(
    "perf",
    [
      "record",
      ...callGraph,
      "-o",
      path.join(folder, "perf.data"),
      "-p",
      [...pids.keys()].join(","),
    ],
    { stdio: ["ignore", "inherit", "inherit"] },
  );
  const ended = new Promise((resolve) => perf.on("exit", resolve));
  await new Promise((resolve) => setTimeout(resolve, 1_000)); // attached
  return async () => {
    perf.kill("SIGINT");
    await ended;
  };
}

mkdirSync(folder, { recursive: true });
const service = await startService({ keepAliveMs: 10 * 60_000 });
const secrets = await startSecretService();
try {
  await withApp(
    async (app) => {
      await app.waitForPage();
      await signIn(app);
      await pageCalls(app, 20);
      const pids = measuredProcesses(app.pid);
      const before = threadTicks(pids);
      const stop = await startRecording(pids);
      await pageCalls(app, calls);
      await stop();
      const after = threadTicks(pids);
      for (const [thread, ticks] of [...after]
        .map(([thread, ticks]) => [
          thread,
          ticks - (before.get(thread) ?? ticks),
        ])
        .filter(([, ticks]) => ticks > 0)
        .sort((a, b) => b[1] - a[1]))
        console.log(`${String(ticks).padStart(5)}  ${thread}`);
    },
    { binary, env: secrets.env },
  );
} finally {
  secrets.stop();
  await service.close();
}
