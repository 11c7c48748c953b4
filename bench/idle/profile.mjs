// Where the idle cost goes: signs the demo account in (as idle.mjs does), optionally visits every
// view, waits, then records `perf record -g` on every process of the application for one window
// and prints the CPU ticks of each thread over that window. With "minimal" it does the same for
// the minimal window, to compare thread by thread. Read the profile afterwards with
// `perf report -i <folder>/perf.data --sort pid,dso,sym`.
//
// Usage: bench/idle/run.sh profile [seconds] [visited|minimal], or
//        node profile.mjs <application test build or minimal window> <folder> [seconds] [visited|minimal]

import { setTimeout as sleep } from "node:timers/promises";
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import { processTree, threadTicks } from "./processes.mjs";
import {
  startKeptOpenService,
  visitEveryView,
  waitForMinimalPage,
} from "./session.mjs";

const [binary, folder, secondsText = "30", mode = ""] = process.argv.slice(2);
const seconds = Number(secondsText);

function record(pids) {
  const perf = spawn(
    "perf",
    [
      "record",
      "-g",
      "-F",
      "499",
      "-o",
      path.join(folder, "perf.data"),
      "-p",
      [...pids.keys()].join(","),
      "--",
      "sleep",
      String(seconds),
    ],
    { stdio: ["ignore", "inherit", "inherit"] },
  );
  return new Promise((resolve, reject) =>
    perf.on("exit", (code) =>
      code === 0 ? resolve() : reject(new Error(`perf exited with ${code}`)),
    ),
  );
}

mkdirSync(folder, { recursive: true });
const service = await startKeptOpenService();
const secrets = await startSecretService();
try {
  await withApp(
    async (app) => {
      if (mode === "minimal") {
        await waitForMinimalPage(app);
      } else {
        await app.waitForPage();
        await signIn(app);
        if (mode === "visited") await visitEveryView(app);
      }
      await sleep(10_000);
      const pids = processTree(app.pid);
      const before = threadTicks(pids);
      await record(pids);
      const after = threadTicks(pids);
      const used = [...after].map(([thread, ticks]) => [
        thread,
        ticks - (before.get(thread) ?? ticks),
      ]);
      for (const [thread, ticks] of used
        .filter(([, ticks]) => ticks > 0)
        .sort((a, b) => b[1] - a[1]))
        console.log(`${String(ticks).padStart(5)}  ${thread}`);
      // What could repaint on its own: running animations, and a focused field's blinking caret.
      const page = await app.execute(() => ({
        animations: document.getAnimations().length,
        focused: document.activeElement?.tagName ?? "",
        size: `${window.innerWidth}x${window.innerHeight}`,
      }));
      console.log(`page: ${JSON.stringify(page)}`);
    },
    mode === "minimal"
      ? { binary, name: "Minimal" }
      : { binary, env: secrets.env },
  );
} finally {
  secrets.stop();
  await service.close();
}
