// The follow of one text opened in a page (watch.mjs), the same for every page the benches open:
// until its last line is on screen, then through the polls that follow (or as long, on a page that
// polls nothing); then, where asked, the view left at the text's middle for a while, with the CPU
// the page's process spent meanwhile, and a last step of the caller's (a print). The memory of the
// program's processes is sampled every 100 ms all along (its proportional share every second).

import { setTimeout as sleep } from "node:timers/promises";
import { readFileSync } from "node:fs";
import { loadAverage } from "../figures.mjs";
import { within, worst } from "../page_watch.mjs";
import { pageBytes, processTree } from "../idle/processes.mjs";
import { webKitPageProcess } from "../page_process.mjs";
import { figures, holdMiddle, installWatch, readWatch } from "./watch.mjs";

const FOLLOWED_POLLS = 3;
// On a page that polls nothing, as long as three polls take.
const POLLS_MS = 8_500;
const MIDDLE_MS = 10_000;

// The proportional set size of process `pid` in pages (its shared pages split between the processes
// that map them), 0 once it has ended.
function pssPages(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return (
      Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) / (pageBytes / 1024)
    );
  } catch {
    return 0;
  }
}

/** The most memory, in MiB, of the processes under `root` together, and of its WebKit web process
 *  alone, at the calls of `sample`: resident (pages shared between them counted in each) at every
 *  call, proportional (shared pages split) at every `PSS_EVERY`th, as it costs the kernel more. */
function memoryOf(root) {
  const PSS_EVERY = 10;
  let all = 0;
  let allPss = 0;
  let page = 0;
  let calls = 0;
  return {
    sample() {
      const tree = processTree(root);
      let sum = 0;
      for (const stat of tree.values()) {
        sum += stat.rssPages;
        if (stat.name.startsWith("WebKitWebProces"))
          page = Math.max(page, stat.rssPages);
      }
      all = Math.max(all, sum);
      if (calls++ % PSS_EVERY === 0) {
        let pss = 0;
        for (const pid of tree.keys()) pss += pssPages(pid);
        allPss = Math.max(allPss, pss);
      }
    },
    figures: () => {
      const mib = (pages) => Math.round((pages * pageBytes) / 1048576);
      return {
        processesMostMiB: mib(all),
        processesMostPssMiB: mib(allPss),
        pageProcessMostMiB: mib(page),
      };
    },
  };
}

/**
 * Opens and follows one text in `page` (a driver session of the program whose process is `pid`):
 * `watch` as installWatch takes it; `polls()` counts the page's polls that reached the service (none
 * on a page that polls nothing); `onPoll()` runs at each new poll; `pollsToFollow` after the last
 * line; `middle`: the text's box, to leave the view at its middle afterwards; `last()`: the caller's
 * last step, its figures added. Gives the figures.
 */
export async function followText(
  page,
  pid,
  watch,
  {
    limitMs,
    polls,
    onPoll = () => {},
    pollsToFollow = FOLLOWED_POLLS,
    middle,
    last = async () => ({}),
  },
) {
  const load = loadAverage();
  const memory = memoryOf(pid);
  memory.sample();
  const sampling = setInterval(memory.sample, 100);
  try {
    return {
      load,
      ...(await follow(page, pid, watch, {
        limitMs,
        polls,
        onPoll,
        pollsToFollow,
        middle,
      })),
      ...(await last()),
      ...memory.figures(),
      loadAfter: loadAverage(),
    };
  } finally {
    clearInterval(sampling);
  }
}

async function follow(
  page,
  pid,
  watch,
  { limitMs, polls, onPoll, pollsToFollow, middle },
) {
  // A page held up longer than the driver waits for a script gives nothing this time.
  const read = () => page.execute(readWatch).catch(() => null);
  let pollsSeen = polls?.() ?? 0;
  const pause = async () => {
    await sleep(100);
    const now = polls?.() ?? 0;
    if (now > pollsSeen) onPoll();
    pollsSeen = now;
  };
  const stay = async (ms) => {
    const end = Date.now() + ms;
    while (Date.now() < end) await pause();
  };
  await page.execute(installWatch, watch);
  const limit = Date.now() + limitMs;
  let state = await read();
  while (state?.seen == null && Date.now() < limit) {
    await pause();
    state = await read();
  }
  // The polls that follow, each answered and taken in by the page.
  const pollsAtSeen = polls?.() ?? 0;
  if (polls) {
    while (polls() < pollsAtSeen + pollsToFollow && Date.now() < limit)
      await pause();
  } else await stay(POLLS_MS);
  await stay(1_000);
  state = await read();
  // A chapter list watched is waited for too.
  while (
    state?.chapters &&
    state.chapters.entries === null &&
    Date.now() < limit
  ) {
    await pause();
    state = await read();
  }
  const result = {
    ...(state ? figures(state) : { answering: false }),
    ...(polls ? { pollsFollowed: polls() - pollsAtSeen } : {}),
  };
  if (middle && state) {
    await page.execute(holdMiddle, middle);
    const from = (await read())?.now ?? Infinity;
    const ticks = webKitPageProcess(pid).ticks;
    await stay(MIDDLE_MS);
    const middleState = await read();
    result.middle = {
      worstStallMs: middleState && worst(within(middleState.stalls, { from })),
      seconds: MIDDLE_MS / 1000,
      pageCpuCores:
        Math.round(
          (((webKitPageProcess(pid).ticks - ticks) * 10) / MIDDLE_MS) * 100,
        ) / 100,
      ...middleState?.middle,
    };
  }
  return result;
}
