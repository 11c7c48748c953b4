// The large-result scenario, the same in the real application and in headless Chromium: a signed-in
// member opens a completed result of one case's size and heading count; the page records when the
// first of the text is on screen, when what the screen needs is drawn (the body no longer busy), when
// the chapter list is shown, and every stall of its own timers; then the page is left open through
// the polls that follow: six right after drawing and six more. Then the chapter list and the section
// chooser of "分段复制" are opened (the chooser twice): how many entries each draws and the page's
// longest stall in the two seconds after. Then the reader moves: a jump to the last chapter from the
// chapter list, then back to the top and through the text a screen at a time to its end; the memory
// of the page's process is reported for each of the three places.
//
// Values read from the page are null where not yet known: WebDriver hands undefined back as null.
//
// A driver gives: run(fn, arg) (a function run in the page, its value back), pageProcess() (the
// process that runs the page: { rssMiB, ticks } with CPU ticks of 10 ms), polls() (the reads of the
// open result that reached the service), and where there is one, coreTicks() (the CPU ticks of the
// application's own process, which reads every reply from the service and hands it to the page).

import { setTimeout as sleep } from "node:timers/promises";
import { installPageWatch, pageNow, within, worst } from "../page_watch.mjs";
import { resultText } from "./fixture.mjs";

const ALL_CASES = [
  { name: "1 MiB, 11,039 headings", bytes: 1 << 20, headings: 11_039 },
  { name: "1 MiB, 5 headings", bytes: 1 << 20, headings: 5 },
  { name: "5 MiB, 500 headings", bytes: 5 << 20, headings: 500 },
  { name: "1 MiB, 30,000 headings", bytes: 1 << 20, headings: 30_000 },
];

/** The cases to run: all, or those numbered (from 1) in $LARGE_RESULT_CASES, e.g. "1,3". */
export const CASES = process.env.LARGE_RESULT_CASES
  ? process.env.LARGE_RESULT_CASES.split(",").map(
      (number) => ALL_CASES[Number(number) - 1],
    )
  : ALL_CASES;

export const TASK_ID = "large-result";
const POLL_MS = 2_500;
const WATCHED_POLLS = 6;
// The scroll through the text goes on to the end at once after this long.
const SCROLL_LIMIT_MS = 120_000;

/** A completed direct-tool task of an hour ago holding `result`, as the service keeps it. */
export function completedTask(id, result) {
  return {
    id,
    module_id: "P08",
    kind: "tool",
    status: "completed",
    created: Date.now() - 3_600_000,
    input: { topic: "经营要点" },
    generation_origin: { mode: "model" },
    result,
  };
}

/** The completed task the service holds for a case. */
export function largeTask(bench) {
  return completedTask(TASK_ID, resultText(bench.bytes, bench.headings));
}

// In the page, started by the same script that opens the result, after the page watch
// (../page_watch.mjs) and on that document's clock: a look for the text at every frame and at every
// run of the watch's timer (a window the engine takes for hidden may get no frames).
function installWatch() {
  const watch = { shown: null, drawn: null, chapters: null };
  window.largeResultWatch = watch;
  const look = () => {
    if (watch.drawn !== null && watch.chapters !== null) return;
    const body = document.querySelector(".cv-result-body .markdown");
    const now = performance.now();
    if (watch.shown === null && body?.firstElementChild) watch.shown = now;
    if (
      watch.drawn === null &&
      watch.shown !== null &&
      !body?.hasAttribute("aria-busy")
    )
      watch.drawn = now;
    if (watch.chapters === null && document.querySelector(".cv-contents"))
      watch.chapters = now;
  };
  const frame = () => {
    look();
    if (watch.drawn === null || watch.chapters === null)
      requestAnimationFrame(frame);
  };
  watch.opened = performance.now();
  window.pageWatch.onTick.push(look);
  requestAnimationFrame(frame);
  history.pushState(null, "", "/results/large-result");
  dispatchEvent(new PopStateEvent("popstate"));
}

function readWatch() {
  const watch = window.largeResultWatch;
  const page = window.pageWatch;
  return {
    now: performance.now(),
    opened: watch.opened,
    shown: watch.shown,
    drawn: watch.drawn,
    chaptersAt: watch.chapters,
    stalls: page.stalls,
    tasks: page.tasks,
    chapters:
      document.querySelector(".cv-contents > summary")?.textContent ?? "",
  };
}

// Opens, or closes, the chapter list; gives whether there is one.
function toggleChapterList() {
  const list = document.querySelector(".cv-contents");
  if (!list) return false;
  list.open = !list.open;
  return true;
}

const chapterButtons = () =>
  document.querySelectorAll(".cv-contents nav button").length;

// Opens, or closes, the section chooser of "分段复制"; gives whether there is one.
function toggleSectionChooser() {
  const copy = document.querySelector(".result-sections");
  if (!copy) return false;
  copy.open = true;
  copy.querySelector(".choice-trigger").click();
  return true;
}

const sectionEntries = () =>
  document.querySelectorAll(".result-sections .choice-options button").length;

// Presses the last chapter's button, scrolling the chapter list to its end first (it draws only
// the buttons near its view); gives whether it could.
function pressLastChapter() {
  const count = Number(
    /(\d+)/.exec(
      document.querySelector(".cv-contents > summary").textContent,
    )[1],
  );
  const list = document.querySelector(".cv-contents nav");
  list.scrollTop = list.scrollHeight;
  const buttons = list.querySelectorAll("button");
  const last = buttons[buttons.length - 1];
  if (!last || !last.textContent.startsWith(String(count))) return false;
  last.click();
  return true;
}

// Where the last chapter's heading is from the top of the window, once reached.
function lastHeadingTop() {
  const headings = document.querySelectorAll(
    ".cv-result-body h1, .cv-result-body h2, .cv-result-body h3",
  );
  const last = headings[headings.length - 1];
  return last ? Math.round(last.getBoundingClientRect().top) : null;
}

function toTop() {
  document.querySelector(".main-shell").scrollTop = 0;
}

// Three screens further down; true once at the end.
function screensDown() {
  const scroller = document.querySelector(".main-shell");
  scroller.scrollTop += 3 * scroller.clientHeight;
  return (
    scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1
  );
}

// The end key's move, for a text too long to scroll through in the time given.
function toEnd() {
  const scroller = document.querySelector(".main-shell");
  scroller.scrollTop = scroller.scrollHeight;
}

function drawnElements() {
  return document.querySelectorAll(".cv-result-body *").length;
}

export { loadAverage } from "../figures.mjs";

/** Opens the large result and follows it: figures in seconds, milliseconds and MiB. */
export async function measureCase(driver, limitMs) {
  let rss = driver.pageProcess().rssMiB;
  let placeRss = rss;
  const sample = () => {
    const now = driver.pageProcess();
    rss = Math.max(rss, now.rssMiB);
    placeRss = Math.max(placeRss, now.rssMiB);
    return now;
  };
  // The most the process held since the last call.
  const heldSince = () => {
    const most = Math.round(placeRss);
    placeRss = sample().rssMiB;
    return most;
  };
  const stay = async (ms) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      await sleep(250);
      sample();
    }
  };
  await driver.run(installPageWatch);
  await driver.run(installWatch);
  const started = Date.now();
  let state = await driver.run(readWatch);
  while (state.drawn === null && Date.now() - started < limitMs) {
    await sleep(250);
    sample();
    state = await driver.run(readWatch);
  }
  const drawnAt = state.drawn ?? state.now;
  // The polls of one window: how many reached the service, and the CPU time of the page's process
  // per poll: what a poll costs at most, whatever else the machine runs.
  const watchPolls = async () => {
    const pollsBefore = driver.polls();
    const coreTicksBefore = driver.coreTicks?.();
    const ticksBefore = sample().ticks;
    const watchEnd = Date.now() + WATCHED_POLLS * POLL_MS + 500;
    while (Date.now() < watchEnd) {
      await sleep(250);
      sample();
    }
    const polls = driver.polls() - pollsBefore;
    const cpuMs = (sample().ticks - ticksBefore) * 10;
    const coreCpuMs =
      coreTicksBefore === undefined
        ? undefined
        : (driver.coreTicks() - coreTicksBefore) * 10;
    return {
      polls,
      cpuMsPerPoll: polls > 0 ? Math.round(cpuMs / polls) : null,
      coreCpuMsPerPoll:
        polls > 0 && coreCpuMs !== undefined
          ? Math.round(coreCpuMs / polls)
          : null,
    };
  };
  const { polls, cpuMsPerPoll, coreCpuMsPerPoll } = await watchPolls();
  // Once drawn, a second window as long: the page has laid out what drawing left (eight pieces a
  // turn), so what remains is the polls' own cost.
  const settledAt = (await driver.run(readWatch)).now;
  const settled = state.drawn === null ? null : await watchPolls();
  const rssAtTopMiB = heldSince();
  const listsAt = await driver.run(pageNow);

  // The two long lists opened: each draws its entries in the two seconds the page is watched.
  const openings = {};
  const opening = async (name, toggle, count) => {
    const from = await driver.run(pageNow);
    if (!(await driver.run(toggle))) return;
    await stay(2_000);
    openings[name] = {
      from,
      to: await driver.run(pageNow),
      drawn: await driver.run(count),
    };
    await driver.run(toggle);
    await stay(500);
  };
  if (state.drawn !== null) {
    await opening("chapterList", toggleChapterList, chapterButtons);
    await opening("sectionChooser", toggleSectionChooser, sectionEntries);
    await opening("sectionChooserAgain", toggleSectionChooser, sectionEntries);
  }
  const movedAt = await driver.run(pageNow);

  // The reader moves: to the last chapter, then through the whole text.
  let reader = { listMadeSeconds: null, lastHeadingTop: null, elements: {} };
  if (state.drawn !== null && (await driver.run(toggleChapterList))) {
    const opened = Date.now();
    while (
      !(await driver.run(pressLastChapter)) &&
      Date.now() - opened < 30_000
    )
      await sleep(100);
    reader.listMadeSeconds = (Date.now() - opened) / 1000;
    await stay(8_000);
    reader.lastHeadingTop = await driver.run(lastHeadingTop);
    reader.elements.afterJump = await driver.run(drawnElements);
  }
  const rssAfterJumpMiB = heldSince();
  const scrollAt = (await driver.run(readWatch)).now;
  await driver.run(toTop);
  await stay(3_000);
  heldSince();
  const scrollStarted = Date.now();
  let atEnd = false;
  let steps = 0;
  let mostElements = 0;
  while (!atEnd && Date.now() - scrollStarted < SCROLL_LIMIT_MS) {
    atEnd = await driver.run(screensDown);
    steps += 1;
    await sleep(40);
    sample();
    if (steps % 10 === 0)
      mostElements = Math.max(mostElements, await driver.run(drawnElements));
  }
  reader = {
    ...reader,
    scrollSteps: steps,
    scrollSeconds: (Date.now() - scrollStarted) / 1000,
    reachedEnd: atEnd,
  };
  if (!atEnd) await driver.run(toEnd);
  await stay(5_000);
  reader.elements.mostWhileScrolling = mostElements;
  reader.elements.atEnd = await driver.run(drawnElements);
  const rssScrolledToEndMiB = heldSince();

  state = await driver.run(readWatch);
  return {
    shownSeconds:
      state.shown === null ? null : (state.shown - state.opened) / 1000,
    drawnSeconds:
      state.drawn === null ? null : (state.drawn - state.opened) / 1000,
    worstStallWhileDrawingMs: worst(within(state.stalls, { to: drawnAt })),
    worstStallAfterDrawnMs:
      state.drawn === null
        ? null
        : worst(within(state.stalls, { from: drawnAt, to: settledAt })),
    longestTaskWhileDrawingMs:
      state.tasks && worst(within(state.tasks, { to: drawnAt })),
    longestTaskAfterDrawnMs:
      state.tasks && state.drawn !== null
        ? worst(within(state.tasks, { from: drawnAt, to: settledAt }))
        : null,
    longestTaskSettledMs:
      state.tasks &&
      settled &&
      worst(within(state.tasks, { from: settledAt, to: listsAt })),
    pollsAfterDrawn: polls,
    pageCpuMsPerPollAfterDrawn: cpuMsPerPoll,
    coreCpuMsPerPollAfterDrawn: coreCpuMsPerPoll,
    worstStallSettledMs:
      settled && worst(within(state.stalls, { from: settledAt, to: listsAt })),
    openings: Object.fromEntries(
      Object.entries(openings).map(([name, { from, to, drawn }]) => [
        name,
        {
          drawn,
          worstStallMs: worst(within(state.stalls, { from, to })),
        },
      ]),
    ),
    // Opening the chapter list again, its scroll to the end and the jump.
    worstStallJumpMs: worst(
      within(state.stalls, { from: movedAt, to: scrollAt }),
    ),
    worstStallScrollingMs: worst(within(state.stalls, { from: scrollAt })),
    pollsSettled: settled && settled.polls,
    pageCpuMsPerPollSettled: settled && settled.cpuMsPerPoll,
    coreCpuMsPerPollSettled: settled && settled.coreCpuMsPerPoll,
    chapters: state.chapters,
    chaptersSeconds:
      state.chaptersAt === null
        ? null
        : (state.chaptersAt - state.opened) / 1000,
    maxRssMiB: Math.round(rss),
    rssAtTopMiB,
    rssAfterJumpMiB,
    rssScrolledToEndMiB,
    reader,
  };
}
