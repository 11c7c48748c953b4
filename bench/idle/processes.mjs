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
