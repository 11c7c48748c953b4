// Where the result page's thread goes while a large result opens, in headless Chromium against the
// fake service: a trace of the page (its tasks, layouts and a sample of its script every
// millisecond) from the opening until the chapter list is known and `afterMs` more; then each task of
// the page's main thread longer than 50 ms, and over all of them together, what they did: the
// engine's own work by kind (layout, style, paint, collection) and the script's functions, by their
// own time and by the time spent in them and what they called, each named by its source file and
// line (the page built with source maps). Usage, from the repository's root ($PROFILE_TRACE keeps
// the trace in a file, $PROFILE_FROM reads one kept before instead of tracing again):
//   cd web && npx vite build --outDir /tmp/h6-profile --emptyOutDir --sourcemap --minify false
//   node bench/deep_result/profile_chromium.mjs /tmp/h6-profile [case name] [afterMs]

import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { SourceMapConsumer } from "../../web/node_modules/source-map-js/source-map.js";
import { launch_browser, serve } from "../../web/tests/browser/support.js";
import { setUpMember } from "../member.mjs";
import { signedInPage } from "../signed_in_page.mjs";
import { CASES, caseTask, TASK_ID } from "./cases.mjs";

const [dist, caseName = "an everyday report of 7 MiB", afterText = "3000"] =
  process.argv.slice(2);
const LONG_TASK_MS = 50;
// How long the trace waits for the chapter list: $PROFILE_FOR_MS (a text with no chapters is traced
// that long), else two minutes.
const LIMIT_MS = Number(process.env.PROFILE_FOR_MS ?? 120_000);
const CATEGORIES = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "disabled-by-default-devtools.timeline.frame",
  "v8.execute",
  "disabled-by-default-v8.cpu_profiler",
  "disabled-by-default-v8.gc",
  "blink.user_timing",
];
// The engine's work in a task, by the trace's names for it.
const ENGINE_KINDS = {
  Layout: "layout",
  UpdateLayoutTree: "style",
  RecalculateStyles: "style",
  Paint: "paint",
  PrePaint: "paint",
  Layerize: "paint",
  UpdateLayer: "paint",
  MajorGC: "collection",
  MinorGC: "collection",
  "V8.GC_MARK_COMPACTOR": "collection",
  "V8.GC_SCAVENGER": "collection",
  ParseHTML: "HTML parse",
  HitTest: "hit test",
};

const bench = CASES.find((found) => found.name === caseName);
if (!bench) throw new Error(`no case named ${caseName}`);

// In the page: the time from now to the chapter list's summary drawn.
function watchChapters() {
  const watch = { from: performance.now(), chapters: null, shown: null };
  window.profileWatch = watch;
  const look = () => {
    const body = document.querySelector(".cv-result-body .markdown");
    if (
      watch.shown === null &&
      body?.firstElementChild?.getBoundingClientRect().height > 0
    )
      watch.shown = performance.now();
    if (
      watch.chapters === null &&
      document.querySelector(".cv-contents summary")
    ) {
      watch.chapters = performance.now();
      performance.mark("chapters");
    }
    if (watch.chapters === null) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// The page's source of a script's function: its place in the source the source map names.
const maps = new Map();
function sourceOf({ url = "", functionName, lineNumber, columnNumber }) {
  const name = functionName || "(anonymous)";
  if (!url.includes("/assets/")) return url ? `${name} ${url}` : name;
  const file = join(dist, new URL(url).pathname);
  if (!maps.has(file)) {
    try {
      maps.set(
        file,
        new SourceMapConsumer(JSON.parse(readFileSync(`${file}.map`, "utf8"))),
      );
    } catch {
      maps.set(file, null);
    }
  }
  const map = maps.get(file);
  const at = map?.originalPositionFor({
    line: lineNumber + 1,
    column: columnNumber,
  });
  if (!at?.source) return `${name} ${url.split("/").pop()}:${lineNumber + 1}`;
  // Named from the package or from the interface's src/, wherever the build ran.
  const from = ["node_modules/", "src/"]
    .map((part) => at.source.indexOf(part))
    .find((index) => index >= 0);
  const source = from === undefined ? at.source : at.source.slice(from);
  return `${at.name ?? name} ${source}:${at.line}`;
}

// The main thread's samples from the trace: [time µs, node] with each node's function and parent.
function samplesOf(events, pid, tid) {
  const nodes = new Map();
  const samples = [];
  const profiles = new Map();
  for (const event of events) {
    if (event.name === "Profile" && event.pid === pid && event.tid === tid)
      profiles.set(event.id, event.args.data.startTime);
  }
  for (const event of events) {
    if (event.name !== "ProfileChunk" || !profiles.has(event.id)) continue;
    const data = event.args.data;
    for (const node of data.cpuProfile?.nodes ?? [])
      nodes.set(`${event.id}:${node.id}`, {
        frame: node.callFrame,
        parent: node.parent === undefined ? null : `${event.id}:${node.parent}`,
      });
    let at = profiles.get(event.id);
    (data.cpuProfile?.samples ?? []).forEach((sample, index) => {
      at += data.timeDeltas[index];
      samples.push([at, `${event.id}:${sample}`]);
    });
    profiles.set(event.id, at);
  }
  return { nodes, samples: samples.sort((a, b) => a[0] - b[0]) };
}

// Milliseconds by name, largest first, the first `count`.
const top = (totals, count) =>
  [...totals]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([name, us]) => [name, Math.round(us / 100) / 10]);

// What thread `pid:tid` did from `from` to `to` (µs on the trace's clock): its busy time, its tasks
// over 50 ms each described, and all its work described together.
function threadWork(events, { pid, tid }, from, to) {
  const onThread = events.filter(
    (event) => event.pid === pid && event.tid === tid && event.ph === "X",
  );
  const runs = onThread.filter(
    (event) =>
      (event.name === "RunTask" ||
        event.name === "ThreadControllerImpl::RunTask") &&
      event.ts >= from &&
      event.ts < to,
  );
  // Tasks nested in tasks count once.
  const outer = runs.filter(
    (run) =>
      !runs.some(
        (other) =>
          other !== run &&
          other.ts <= run.ts &&
          other.ts + other.dur >= run.ts + run.dur &&
          other.dur > run.dur,
      ),
  );
  const { nodes, samples } = samplesOf(events, pid, tid);
  const interval =
    samples.length > 1
      ? (samples.at(-1)[0] - samples[0][0]) / (samples.length - 1)
      : 1000;
  const describe = (start, end) => {
    const engine = new Map();
    for (const event of onThread) {
      const kind = ENGINE_KINDS[event.name];
      if (!kind || event.ts < start || event.ts >= end) continue;
      engine.set(kind, (engine.get(kind) ?? 0) + event.dur);
    }
    const own = new Map();
    const within = new Map();
    for (const [at, id] of samples) {
      if (at < start || at >= end) continue;
      const node = nodes.get(id);
      if (!node || node.frame.functionName === "(idle)") continue;
      own.set(
        sourceOf(node.frame),
        (own.get(sourceOf(node.frame)) ?? 0) + interval,
      );
      const seen = new Set();
      for (let up = node; up; up = up.parent && nodes.get(up.parent)) {
        const upName = sourceOf(up.frame);
        if (seen.has(upName)) continue;
        seen.add(upName);
        within.set(upName, (within.get(upName) ?? 0) + interval);
      }
    }
    return {
      engine: top(engine, 8),
      ownTime: top(own, 20),
      inclusive: top(within, 40),
    };
  };
  return {
    busyMs: Math.round(outer.reduce((sum, run) => sum + run.dur, 0) / 1000),
    sampleIntervalUs: Math.round(interval),
    longTasks: outer
      .filter((run) => run.dur >= LONG_TASK_MS * 1000)
      .map((run) => ({
        atMs: Math.round((run.ts - from) / 1000),
        ms: Math.round(run.dur / 1000),
        ...describe(run.ts, run.ts + run.dur),
      })),
    all: describe(from, to),
  };
}

// The page's main thread and its worker, from the opening to the chapter list (and `afterMs`).
function analyse(events) {
  const mark = (name) => events.find((event) => event.name === name)?.ts;
  const from = mark("opening");
  const to = (mark("chapters") ?? Infinity) + Number(afterText) * 1000;
  const profiled = new Set(
    events
      .filter((event) => event.name === "Profile")
      .map((event) => `${event.pid}:${event.tid}`),
  );
  const thread = (name) =>
    events.find(
      (event) =>
        event.name === "thread_name" &&
        event.args.name === name &&
        profiled.has(`${event.pid}:${event.tid}`),
    );
  return {
    chaptersMarkMs:
      mark("chapters") && Math.round((mark("chapters") - from) / 1000),
    page: threadWork(events, thread("CrRendererMain"), from, to),
    worker:
      thread("DedicatedWorker thread") &&
      threadWork(events, thread("DedicatedWorker thread"), from, to),
  };
}

// One line a task: when (ms after the opening), how long, the engine's work, and the functions it
// spent most in (own time, then with what they called), React's and the engine's own left out of
// the second list.
const LIBRARY =
  /node_modules\/(react|react-dom|scheduler)\/|^\(root\)|^\(program\)/;
function print({ page, worker, ...head }) {
  console.log(JSON.stringify(head));
  const line = (task) =>
    JSON.stringify({
      ...task,
      ownTime: task.ownTime.slice(0, 10),
      inclusive: task.inclusive
        .filter(([name]) => !LIBRARY.test(name))
        .slice(0, 16),
    });
  for (const [name, work] of [
    ["page", page],
    ["worker", worker],
  ]) {
    if (!work) continue;
    console.log(
      `${name}: busy ${work.busyMs} ms, sampled every ${work.sampleIntervalUs} µs`,
    );
    for (const task of work.longTasks) console.log(line(task));
    console.log(line({ all: true, ...work.all }));
  }
}

async function traceCase() {
  const service = await serve(dist);
  const browser = await launch_browser();
  try {
    service.reset();
    setUpMember(service.state, (profileId) => [
      { ...caseTask(bench), profile_id: profileId },
    ]);
    const { page, context } = await signedInPage(browser, service.origin);
    await browser.startTracing(page, { categories: CATEGORIES });
    await sleep(500);
    await page.evaluate(watchChapters);
    await page.evaluate((path) => {
      performance.mark("opening");
      history.pushState(null, "", path);
      dispatchEvent(new PopStateEvent("popstate"));
    }, `/results/${TASK_ID}`);
    const limit = Date.now() + LIMIT_MS;
    let watch = await page.evaluate(() => window.profileWatch);
    while (watch.chapters === null && Date.now() < limit) {
      await sleep(100);
      watch = await page.evaluate(() => window.profileWatch);
    }
    await sleep(Number(afterText));
    const traced = await browser.stopTracing();
    // Kept where asked, for a look in a trace viewer or a second look here (PROFILE_FROM).
    if (process.env.PROFILE_TRACE)
      writeFileSync(process.env.PROFILE_TRACE, traced);
    await context.close();
    return { traced, watch };
  } finally {
    await browser.close();
    await service.close();
  }
}

const { traced, watch } = process.env.PROFILE_FROM
  ? { traced: readFileSync(process.env.PROFILE_FROM), watch: null }
  : await traceCase();
const trace = JSON.parse(traced.toString("utf8"));
const events = trace.traceEvents ?? trace;
print({
  case: bench.name,
  chars: caseTask(bench).result.length,
  shownMs: watch?.shown && Math.round(watch.shown - watch.from),
  chaptersMs: watch?.chapters && Math.round(watch.chapters - watch.from),
  ...analyse(events),
});
