// The index's figures, the same in the real application and in headless Chromium: a signed-in
// member opens a completed result; the page looks, every 50 ms and at every frame, at what is in the
// view, first the top of the text, then its middle (a jump there once the top is done, or once the
// limit is out), then its end (the view held at the foot, as a reader holding the End key). A place
// is done once the view holds no unit still waiting for its piece and nothing drawn there is raw:
// no `[^n<i>]`, `][ref<i>]`, a definition line, a heading's `## 第`, a table's rule or a fence as
// text, every paragraph's note numbered as the whole text numbers it (the i-th note is note i + 1,
// and listed i + 1-th) and its reference drawn as its text; a text with notes also has a reference
// or a note in view, and at its end its last note listed. Also when the chapter list is shown and
// when it holds every chapter.
//
// The index's own time comes from the reader's messages: `Worker.prototype.postMessage` is wrapped
// in the page (nothing in the page's code changes) to see each request to a worker and to hear that
// worker's replies: from the first `index` request to the `index` reply that says it is done; its
// steps, and how many workers served (a new one replaces one that missed a deadline).
//
// Times are seconds from the opening, on the page's clock; null where never within the limit.

import { setTimeout as sleep } from "node:timers/promises";
import { completedTask } from "../large_result/measure.mjs";

export const TASK_ID = "index-figures";
export const PLACES = ["top", "middle", "end"];
// A place after one that was never done is still looked at for this long after the move.
const LATE_LOOK_MS = 5_000;

// In the page: the watch, the hook on the reader's messages, then the result opened.
function installWatch({ path, lastNote, chapters }) {
  // Anywhere in a block: a plain drawing may join its lines without line ends.
  const RAW = /\[\^n\d+\]|\]\[ref\d+\]|\[ref\d+\]:|## 第|\| ?-{3}|```/;
  const PARAGRAPH = /^第(\d+)段/;
  const index = { first: null, done: null, steps: 0, workers: 0, replies: 0 };
  const watch = {
    opened: performance.now(),
    place: "top",
    moved: { top: performance.now() },
    done: {},
    last: {},
    listed: null,
    complete: null,
    index,
  };
  window.indexFigures = watch;

  const heard = new WeakSet();
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (!heard.has(this)) {
      heard.add(this);
      index.workers += 1;
      this.addEventListener("message", (event) => {
        const reply = event.data;
        if (reply?.kind !== "index") return;
        index.replies += 1;
        // Done: said by the reply, or by the index's place in its journal.
        const done = reply.done || reply.added?.at?.phase === "done";
        if (done && index.done === null) index.done = performance.now();
      });
    }
    if (message?.kind === "index") {
      index.steps += 1;
      index.first ??= performance.now();
    }
    return post.call(this, message, ...rest);
  };

  const scroller = () => document.querySelector(".main-shell");
  const toFoot = () => {
    const body = document.querySelector(".cv-result-body");
    if (body)
      scroller().scrollTop +=
        body.getBoundingClientRect().bottom -
        scroller().getBoundingClientRect().bottom;
  };
  window.indexFiguresFoot = toFoot;

  // What the view holds now: units still held, raw text, paragraphs whose note or reference is not
  // the whole text's, references and notes drawn.
  const look = () => {
    const body = document.querySelector(".cv-result-body .markdown");
    const seen = {
      blocks: 0,
      held: 0,
      raw: 0,
      wrong: 0,
      drawn: 0,
      notes: 0,
      last: false,
    };
    if (!scroller() || !body) return seen;
    const view = scroller().getBoundingClientRect();
    const inView = (element) => {
      const box = element.getBoundingClientRect();
      return box.bottom > view.top && box.top < view.bottom && box.height > 0;
    };
    const units = body.classList.contains("cv-result-units")
      ? [...body.children]
      : [body];
    for (const unit of units) {
      if (!inView(unit)) continue;
      if (unit.classList.contains("cv-result-unit-held")) {
        seen.held += 1;
        continue;
      }
      for (const block of unit.querySelectorAll(":scope > *, :scope li")) {
        if (block.tagName === "LI" && !block.id.includes("fn-")) continue;
        if (!inView(block)) continue;
        seen.blocks += 1;
        const text = block.textContent;
        if (block.tagName !== "SECTION" && RAW.test(text)) seen.raw += 1;
        if (block.tagName === "LI") {
          // The i-th note listed i + 1-th.
          const i = Number(/fn-n(\d+)$/.exec(block.id)[1]);
          const list = block.parentElement;
          const position =
            Number(list.getAttribute("start") ?? 1) +
            [...list.children].indexOf(block);
          if (position === i + 1) seen.notes += 1;
          else seen.wrong += 1;
          if (i === lastNote) seen.last = true;
          continue;
        }
        const paragraph = block.tagName === "P" && PARAGRAPH.exec(text);
        if (!paragraph) continue;
        // A result's page draws a reference link as its text, a note's reference as its number.
        const i = Number(paragraph[1]);
        const note = block.querySelector("sup");
        if (
          note?.textContent === String(i + 1) &&
          text.includes(`见资料${i}与注释`)
        )
          seen.drawn += 1;
        else seen.wrong += 1;
      }
    }
    return seen;
  };

  const noted = lastNote !== null;
  const settled = (place, seen) =>
    seen.blocks > 0 &&
    seen.held === 0 &&
    seen.raw === 0 &&
    seen.wrong === 0 &&
    (!noted || seen.drawn + seen.notes > 0) &&
    (!noted || place !== "end" || seen.last);

  const tick = () => {
    const now = performance.now();
    const summary = document.querySelector(".cv-contents > summary");
    if (summary) {
      watch.listed ??= now;
      const count = Number(/(\d+)/.exec(summary.textContent)?.[1]);
      if (watch.complete === null && count === chapters) watch.complete = now;
    }
    const place = watch.place;
    if (place === "end") toFoot();
    if (watch.done[place] !== undefined) return;
    const seen = look();
    watch.last[place] = seen;
    if (settled(place, seen)) watch.done[place] = now;
  };
  setInterval(tick, 50);
  const frame = () => {
    tick();
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  history.pushState(null, "", path);
  dispatchEvent(new PopStateEvent("popstate"));
}

// In the page: the view moved to `place`, the end being the text's foot at the view's foot (the
// page goes on below the text).
function moveTo(place) {
  const watch = window.indexFigures;
  const scroller = document.querySelector(".main-shell");
  watch.place = place;
  watch.moved[place] = performance.now();
  if (place === "middle")
    scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
  else window.indexFiguresFoot();
}

function readWatch() {
  const watch = window.indexFigures;
  return { now: performance.now(), ...watch };
}

/** The completed task that holds `result`. */
export const figuresTask = (result) => completedTask(TASK_ID, result);

const seconds = (at, from) =>
  at === null || at === undefined ? null : Math.round(at - from) / 1000;

/** Opens the case's result through `run(fn, arg)` (a function run in the page, its value back) and
 *  follows it for at most `limitMs` from the opening: the figures in seconds. */
export async function measureCase(run, bench, limitMs) {
  await run(installWatch, {
    path: `/results/${TASK_ID}`,
    lastNote: bench.notes === undefined ? null : bench.notes - 1,
    chapters: bench.chapters ?? null,
  });
  const started = Date.now();
  let state = await run(readWatch);
  for (const place of PLACES) {
    if (place !== "top") await run(moveTo, place);
    const moved = Date.now();
    const until = Math.max(started + limitMs, moved + LATE_LOOK_MS);
    state = await run(readWatch);
    while (state.done[place] === undefined && Date.now() < until) {
      await sleep(250);
      state = await run(readWatch);
    }
  }
  // The index and the chapter list may come after the places; a text read whole has no index.
  const waiting = () =>
    (!bench.whole && state.index.done === null) ||
    (bench.chapters !== undefined && state.complete === null);
  while (waiting() && Date.now() < started + limitMs) {
    await sleep(250);
    state = await run(readWatch);
  }
  const { opened, index } = state;
  return {
    places: Object.fromEntries(
      PLACES.map((place) => [
        place,
        state.done[place] === undefined
          ? { seconds: null, fromMove: null, seen: state.last[place] }
          : {
              seconds: seconds(state.done[place], opened),
              fromMove: seconds(state.done[place], state.moved[place]),
            },
      ]),
    ),
    listedSeconds: seconds(state.listed, opened),
    completeSeconds: seconds(state.complete, opened),
    index: {
      seconds: seconds(index.done, index.first),
      doneSeconds: seconds(index.done, opened),
      steps: index.steps,
      replies: index.replies,
      workers: index.workers,
    },
  };
}
