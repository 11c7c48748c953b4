// In the page, all on the page's own clock: a 10 ms timer whose late runs are the page's stalls, and a
// look at every frame and every timer run. The look finds the beginning of the text on screen (a
// beginning drawn out of view is gone to, as a reader would), then jumps to the end (the view kept
// at the foot of the text from then on, as a reader holding the End key) and finds the text's last
// characters on screen. A stall counts where it began. The same watch serves the application's
// pages (`path`: opened by an in-page navigation; `box`: the element that holds the text; `view`:
// the element whose coming marks the view drawn, for the time from it to its text drawn; `begin`:
// what marks the beginning on screen, else the box's first element laid out) and a bare page
// (`runs`: the text made in the page and put in as its one paragraph). `keepAtEnd` holds the view
// at the end after the last line too (a text that grows).

export function installWatch({
  path,
  runs,
  box,
  view,
  begin,
  end,
  keepAtEnd = false,
}) {
  const watch = {
    stalls: [],
    opened: 0,
    viewed: null,
    drawn: null,
    shown: null,
    jumped: null,
    seen: null,
    middle: null,
  };
  window.deepResultWatch = watch;
  const holder = () => (box ? document.querySelector(box) : document.body);
  // The part of the window the page scrolls its content in.
  const frameBox = () => {
    const shell = document
      .querySelector(".main-shell")
      ?.getBoundingClientRect();
    return {
      top: Math.max(0, shell?.top ?? 0),
      bottom: Math.min(innerHeight, shell?.bottom ?? innerHeight),
    };
  };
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
  // Whether `wanted` is drawn on screen, not covered, in one of the first (or last) 40 texts with
  // characters inside `node`. With `move`, drawn but out of view or covered, it is brought to the
  // middle of the view, as a reader who sees where it is goes to it.
  const onScreen = (node, wanted, fromEnd, move) => {
    const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
    let text = fromEnd ? lastText(node) : walker.nextNode();
    if (text) walker.currentNode = text;
    const next = () => (fromEnd ? walker.previousNode() : walker.nextNode());
    for (let looked = 0; text && looked < 40; text = next()) {
      if (!text.data.trim()) continue;
      looked += 1;
      const at = fromEnd
        ? text.data.lastIndexOf(wanted)
        : text.data.indexOf(wanted);
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(text, at);
      range.setEnd(text, at + wanted.length);
      const rects = range.getClientRects();
      const rect = rects[fromEnd ? rects.length - 1 : 0];
      const frame = frameBox();
      if (!rect || rect.height === 0) return false;
      const parent = text.parentElement;
      const hit =
        rect.top >= frame.top - 1 &&
        rect.bottom <= frame.bottom + 1 &&
        document.elementFromPoint(
          fromEnd ? rect.right - 1 : rect.left + 1,
          (rect.top + rect.bottom) / 2,
        );
      if (hit && (parent.contains(hit) || hit.contains(parent))) return true;
      if (move) parent.scrollIntoView({ block: "center" });
      return false;
    }
    return false;
  };
  // Each time is taken once the look has laid the page out, so that a look's own layout counts.
  const look = () => {
    const held = holder();
    if (!held) return;
    if (watch.shown === null) {
      const beginning = begin
        ? onScreen(held, begin, false, true)
        : held.firstElementChild?.getBoundingClientRect().height > 0;
      if (!beginning) return;
      watch.shown = performance.now();
    }
    if (watch.seen !== null && !keepAtEnd) return;
    watch.jumped ??= performance.now();
    if (!keepAtEnd && onScreen(held, end, true, false)) {
      watch.seen = performance.now();
      return;
    }
    // To the end; where the last line is drawn but covered there, to the line.
    held.lastElementChild?.scrollIntoView({ block: "end" });
    if (onScreen(held, end, true, true)) watch.seen ??= performance.now();
  };
  const frame = () => {
    look();
    if (watch.seen === null || keepAtEnd) requestAnimationFrame(frame);
  };
  // When the view is in the document and when its text is drawn (the box holds an element and is no
  // longer busy), as the document changes.
  const drawing = new MutationObserver(() => {
    const now = performance.now();
    if (view && watch.viewed === null && document.querySelector(view))
      watch.viewed = now;
    const held = holder();
    if (held?.firstElementChild && !held.hasAttribute("aria-busy")) {
      watch.drawn = now;
      drawing.disconnect();
    }
  });
  drawing.observe(document.body, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ["aria-busy"],
  });
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    if (now - last > 40) watch.stalls.push([last, now - last - 10]);
    last = now;
    look();
    if (watch.middle) {
      const top = document.querySelector(".main-shell").scrollTop;
      if (top !== watch.middle.top) watch.middle.moves += 1;
      watch.middle.top = top;
    }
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

/** In the page: the view put at the middle of the text and left there, counting from then on the
 *  changes of the document inside the text's box and the moves of the view. */
export function holdMiddle(box) {
  const watch = window.deepResultWatch;
  const scroller = document.querySelector(".main-shell");
  scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
  watch.middle = { changes: 0, moves: 0, top: scroller.scrollTop };
  new MutationObserver((records) => {
    watch.middle.changes += records.length;
  }).observe(document.querySelector(box), {
    childList: true,
    subtree: true,
    attributes: true,
    characterData: true,
  });
}

export function readWatch() {
  const watch = window.deepResultWatch;
  return {
    now: performance.now(),
    opened: watch.opened,
    viewed: watch.viewed,
    drawn: watch.drawn,
    shown: watch.shown,
    jumped: watch.jumped,
    seen: watch.seen,
    stalls: watch.stalls,
    middle: watch.middle && {
      changes: watch.middle.changes,
      moves: watch.middle.moves,
    },
  };
}

/** The figures of a watch read at its end: seconds from the opening to the beginning on screen and
 *  to the text drawn, milliseconds from the view to its text drawn, seconds from the jump to the end
 *  to the last line on screen, and the longest stall before the last line was seen and after. */
export function figures(state) {
  const worst = (stalls) =>
    Math.round(Math.max(0, ...stalls.map(([, ms]) => ms)));
  const since = (from, at) =>
    at === null || from === null ? null : Math.round(at - from) / 1000;
  const seenAt = state.seen ?? state.now;
  return {
    shownSeconds: since(state.opened, state.shown),
    drawnSeconds: since(state.opened, state.drawn),
    drawnAfterViewMs:
      state.drawn === null || state.viewed === null
        ? null
        : Math.round(state.drawn - state.viewed),
    lastLineAfterJumpSeconds: since(state.jumped, state.seen),
    worstStallOpeningMs: worst(state.stalls.filter(([at]) => at <= seenAt)),
    worstStallAfterMs: worst(state.stalls.filter(([at]) => at > seenAt)),
  };
}
