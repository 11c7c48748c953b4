// In the page, all on the page's own clock: a 10 ms timer whose late runs are the page's stalls, and a
// look at every frame and every timer run for the text's last characters on screen, the text's end
// kept at the foot of the screen meanwhile (the reader going to its end at once). A stall counts
// where it began. The same watch serves the result
// page (`path`: opened by an in-page navigation) and a bare page (`runs`: the text made in the page
// and put in as its one paragraph).

export function installWatch({ path, runs, suffix }) {
  const watch = { stalls: [], opened: 0, shown: null, seen: null };
  window.deepResultWatch = watch;
  const body = () =>
    path ? document.querySelector(".cv-result-body .markdown") : document.body;
  // The last text with characters in `node`.
  const lastText = (node) => {
    for (let child = node.lastChild; child; child = child.previousSibling) {
      if (child.nodeType === Node.TEXT_NODE) {
        if (child.data.trim()) return child;
      } else {
        const found = lastText(child);
        if (found) return found;
      }
    }
    return null;
  };
  const look = () => {
    if (watch.seen !== null) return;
    const last = body()?.lastElementChild;
    if (!last) return;
    watch.shown ??= performance.now();
    last.scrollIntoView({ block: "end" });
    const text = lastText(last);
    const written = text?.data.trimEnd() ?? "";
    if (!written.endsWith(suffix)) return;
    const range = document.createRange();
    range.setStart(text, written.length - 1);
    range.setEnd(text, written.length);
    const box = range.getBoundingClientRect();
    const shown = path
      ? document.querySelector(".main-shell").getBoundingClientRect()
      : { top: 0, bottom: window.innerHeight };
    if (box.height > 0 && box.top >= shown.top && box.bottom <= shown.bottom)
      watch.seen = performance.now();
  };
  const frame = () => {
    look();
    if (watch.seen === null) requestAnimationFrame(frame);
  };
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    if (now - last > 40) watch.stalls.push([last, now - last - 10]);
    last = now;
    look();
  }, 10);
  if (path) {
    watch.opened = performance.now();
    history.pushState(null, "", path);
    dispatchEvent(new PopStateEvent("popstate"));
  } else {
    const paragraph = document.createElement("p");
    // As `runText` (cases.mjs): this function runs in the page, which cannot import it.
    paragraph.textContent = runs
      .map(([piece, times, numbered]) =>
        numbered
          ? Array.from({ length: times }, (_, index) =>
              piece.replaceAll("{i}", String(index)),
            ).join("")
          : piece.repeat(times),
      )
      .join("");
    watch.opened = performance.now();
    document.body.append(paragraph);
  }
  requestAnimationFrame(frame);
}

export function readWatch() {
  const watch = window.deepResultWatch;
  return {
    now: performance.now(),
    opened: watch.opened,
    shown: watch.shown,
    seen: watch.seen,
    stalls: watch.stalls,
  };
}

/** The figures of a watch read at its end: seconds to the first of the text and to its last line on
 *  screen, and the longest stall before the last line was seen and after. */
export function figures(state) {
  const worst = (stalls) =>
    Math.round(Math.max(0, ...stalls.map(([, ms]) => ms)));
  const seconds = (at) =>
    at === null ? null : Math.round(at - state.opened) / 1000;
  const seenAt = state.seen ?? state.now;
  return {
    shownSeconds: seconds(state.shown),
    lastLineSeconds: seconds(state.seen),
    worstStallOpeningMs: worst(state.stalls.filter(([at]) => at <= seenAt)),
    worstStallAfterMs: worst(state.stalls.filter(([at]) => at > seenAt)),
  };
}
