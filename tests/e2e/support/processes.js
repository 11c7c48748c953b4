// The application's processes, found by a marker in their environment, so a test can see a process
// end or a new one start.
//
//   const marker = processMarker();                 // { name, value, text }
//   await withApp(body, { env: { [marker.name]: marker.value } });
//   processesWithMarker(marker.text);               // [{ pid, args }]
//   await timeUntilGone(marker.text, pid, 5_000);   // milliseconds, or Infinity

import { readFileSync, readdirSync, readlinkSync } from "node:fs";
import { appBinary } from "./app.js";

/** A marker no other run carries. */
export function processMarker() {
  const name = "CORVALA_E2E_RUN";
  const value = `${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2)}`;
  return { name, value, text: `${name}=${value}` };
}

/** Processes of the application binary whose environment carries the marker. */
export function processesWithMarker(marker) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== appBinary) continue;
      if (!readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(marker)) continue;
      // A process that has ended but was not yet reaped by its parent is gone for our purposes.
      if (/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${entry}/stat`, "utf8"))) continue;
      found.push({ pid: Number(entry), args: readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").slice(1, -1) });
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

/** Kills every process that carries the marker. */
export function killMarked(marker) {
  for (const { pid } of processesWithMarker(marker)) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Milliseconds until the process `pid` is gone, or Infinity after `ms`. */
export async function timeUntilGone(marker, pid, ms) {
  const start = Date.now();
  while (Date.now() - start < ms) {
    if (!processesWithMarker(marker).some((process) => process.pid === pid)) return Date.now() - start;
    await sleep(20);
  }
  return Infinity;
}

/** The two ways the application's process is asked to end: its window closes, or it restarts after
 *  a repair (which starts the program again behind it: `killMarked` ends that one). */
export const processEndings = [
  {
    name: "the window closes",
    end: (app) => app.call(app.driver.close(), "closing the window").catch(() => {}),
  },
  {
    name: "the application restarts",
    end: (app) =>
      app
        .execute(() => {
          window.__CORVALA__.core.invoke("native_restart_after_repair", {});
        })
        .catch(() => {}),
  },
];
