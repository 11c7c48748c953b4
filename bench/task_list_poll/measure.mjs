// The polled task list, the same in the real application and in headless Chromium: a member whose
// account holds 50,000 tasks (about 4.6 MB of JSON) waits on the home, which reads the list every
// 2,500 ms. First six polls bring the very same bytes; then one poll brings the list with one field
// of one task changed (a task in the middle, moved on by the service), and then each of six polls
// brings one more such change.
// The page records every stall of its own timers (and, where the engine reports them, its long
// tasks); the page's process is sampled for its CPU time per poll.
//
// A driver gives: run(fn, arg) (a function run in the page, its value back), pageProcess() (the
// process that runs the page: { ticks } with CPU ticks of 10 ms), polls() (the reads of the list
// that reached the service) and step() (the changing task moved on one field).

import { setTimeout as sleep } from "node:timers/promises";
import {
  installPageWatch,
  pageNow,
  readPageWatch,
  within,
  worst,
} from "../page_watch.mjs";

export const TASK_COUNT = 50_000;
const CHANGING = "t-25000";
const WATCHED_POLLS = 6;

/** The account's tasks: compact completed records, and in the middle one whose `progress` the
 *  service moves on only when told. */
export function taskList() {
  const tasks = Array.from({ length: TASK_COUNT }, (_, at) => ({
    id: `t-${String(at).padStart(5, "0")}`,
    module_id: "P08",
    kind: "tool",
    status: "completed",
    created: 1_765_000_000_000 - at * 60_000,
  }));
  tasks[TASK_COUNT / 2] = {
    ...tasks[TASK_COUNT / 2],
    id: CHANGING,
    status: "running",
    progress: 0,
    held: true,
    advance: Array.from({ length: 4 * WATCHED_POLLS }, (_, step) => ({
      progress: step + 1,
    })),
  };
  return tasks;
}

export const changingTask = CHANGING;

/** Figures of one page already signed in on the member's home: milliseconds. */
export async function measurePolls(driver) {
  await driver.run(installPageWatch);
  // The first reads of the list (the view's and the first polls) are past before the watch counts.
  const settle = driver.polls() + 2;
  while (driver.polls() < settle) await sleep(100);
  await sleep(500);

  const window = async (change, count = WATCHED_POLLS) => {
    const from = await driver.run(pageNow);
    const ticks = driver.pageProcess().ticks;
    const first = driver.polls();
    let seen = first;
    while (driver.polls() < first + count) {
      await sleep(50);
      if (change && driver.polls() > seen) {
        seen = driver.polls();
        driver.step();
      }
    }
    // The last poll's reply read and drawn.
    await sleep(1_000);
    const to = await driver.run(pageNow);
    const polls = driver.polls() - first;
    return {
      from,
      to,
      polls,
      cpuMs: (driver.pageProcess().ticks - ticks) * 10,
    };
  };
  const unchanged = await window(false);
  // The first change alone: the page then finds where the list's entries lie, once.
  driver.step();
  const firstChange = await window(false, 1);
  driver.step();
  const changed = await window(true);

  const state = await driver.run(readPageWatch);
  const figures = (part) => ({
    polls: part.polls,
    pageCpuMsPerPoll: Math.round(part.cpuMs / Math.max(part.polls, 1)),
    longestStallMs: worst(within(state.stalls, part)),
    stallsOver50Ms: within(state.stalls, part).filter((ms) => ms > 50).length,
    longestTaskMs: state.tasks && worst(within(state.tasks, part)),
  });
  return {
    unchanged: figures(unchanged),
    firstChange: figures(firstChange),
    changed: figures(changed),
  };
}
