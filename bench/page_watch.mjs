// In the page, on its own clock: a 10 ms timer whose late runs are the page's stalls, and the
// engine's long tasks where it reports them (Chromium): their length is the page's own work alone,
// whereas a late timer also counts the time the machine gave to other processes. Each is kept as
// [when it ended, ms]. A bench's own watch installed after it runs its looks at every run of the
// timer (`window.pageWatch.onTick`).

export function installPageWatch() {
  const watch = { stalls: [], tasks: null, onTick: [] };
  window.pageWatch = watch;
  if (PerformanceObserver.supportedEntryTypes?.includes("longtask")) {
    watch.tasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        watch.tasks.push([entry.startTime + entry.duration, entry.duration]);
    }).observe({ type: "longtask" });
  }
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    if (now - last > 40) watch.stalls.push([now, now - last - 10]);
    last = now;
    for (const tick of watch.onTick) tick();
  }, 10);
}

/** In the page: the stalls and long tasks so far (tasks null where the engine reports none). */
export function readPageWatch() {
  const watch = window.pageWatch;
  return { now: performance.now(), stalls: watch.stalls, tasks: watch.tasks };
}

/** The lengths of `events` that ended after `from` and no later than `to`. */
export const within = (events, { from = -Infinity, to = Infinity }) =>
  events.filter(([at]) => at > from && at <= to).map(([, ms]) => ms);

/** The longest of `lengths` in whole milliseconds, 0 for none. */
export const worst = (lengths) => Math.round(Math.max(0, ...lengths));

/** In the page: its clock. */
export const pageNow = () => performance.now();
