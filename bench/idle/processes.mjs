// The process tree of one started program (the application or the minimal window and the WebKit
// processes under it), read from /proc: CPU ticks (utime + stime, 10 ms each) and resident pages.

import { readdirSync, readFileSync } from "node:fs";

export const ticksPerSecond = 100; // USER_HZ on Linux
export const pageBytes = 4096;

/** One process's or thread's stat file (`/proc/<pid>/stat`, `/proc/<pid>/task/<tid>/stat`). */
export function readStat(statPath) {
  try {
    const text = readFileSync(statPath, "utf8");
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

/** The process `root` and every process under it, by pid, with their CPU ticks and RSS. */
export function processTree(root) {
  const all = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readStat(`/proc/${name}/stat`);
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

/** The private Secret Service this script started (its keyring daemon and bus), by pid: outside the
 *  application's tree, but what it does while the application waits is on its behalf. */
export function secretServiceProcesses() {
  const found = new Map();
  for (const [pid, stat] of processTree(process.pid))
    if (
      stat.ppid === process.pid &&
      /^(gnome-keyring-d|dbus-daemon)/.test(stat.name)
    )
      found.set(pid, stat);
  return found;
}

/** What the CPU of a signed-in application is counted in. */
export const groups = [
  "application",
  "web process",
  "network process",
  "Secret Service",
];

/** The group of one process of the application's tree, by its name. */
function groupOf(name) {
  if (name.startsWith("WebKitWebProces")) return "web process";
  if (name.startsWith("WebKitNetworkPr")) return "network process";
  return "application";
}

/** CPU ticks by group: the application's tree under `appPid`, and the Secret Service. */
export function ticksByGroup(appPid) {
  const ticks = Object.fromEntries(groups.map((group) => [group, 0]));
  for (const stat of processTree(appPid).values())
    ticks[groupOf(stat.name)] += stat.ticks;
  for (const stat of secretServiceProcesses().values())
    ticks["Secret Service"] += stat.ticks;
  return ticks;
}

/** CPU ticks of every thread of `pids`, keyed "process/thread (tid)". */
export function threadTicks(pids) {
  const ticks = new Map();
  for (const [pid, { name }] of pids) {
    let tids = [];
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue; // ended meanwhile
    }
    for (const tid of tids) {
      const stat = readStat(`/proc/${pid}/task/${tid}/stat`);
      if (stat) ticks.set(`${name}/${stat.name} (${tid})`, stat.ticks);
    }
  }
  return ticks;
}
