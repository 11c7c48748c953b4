// In the page, all on the page's own clock: a 10 ms timer whose late runs are the page's stalls, and a
// look at every frame and every timer run. The look finds the beginning of the text on screen (a
// beginning drawn out of view is gone to, as a reader would), then jumps to the end (the view kept
// at the foot of the text from then on, as a reader holding the End key) and finds the text's last
// characters on screen. A stall counts where it began. The same watch serves the application's
// pages (`path`: opened by an in-page navigation; `box`: the element that holds the text; `view`:
// the element whose coming marks the view drawn, for the time from it to its text drawn; `begin`:
// what marks the beginning on screen, else the box's first element laid out) and a bare page
// (`runs`: the text made in the page and put in as its one paragraph). `keepAtEnd` holds the view
// at the end after the last line too (a text that grows). With `chapters` (the chapter list's
// element), the time the list is known (its summary drawn), and once it is, the list is opened as a
// reader would and the time its first entry is drawn in it. With `open`, the disclosures around the
// box are opened as soon as it is there, as a reader opens them.

export function installWatch({
  path,
  runs,
  box,
  view,
  begin,
  end,
  keepAtEnd = false,
  chapters,
  open,
}) {
  const watch = {
    chapters: chapters ? { listed: null, entries: null } : null,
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
  // Brings `element` to the middle of the view, or with `atEnd` its end to the view's foot; where the
  // engine's scroll into view leaves it out of the frame (seen in a disclosure of the course's
  // archive), the frame is scrolled by hand.
  const bring = (element, atEnd = false) => {
    element.scrollIntoView({ block: atEnd ? "end" : "center" });
    const rect = element.getBoundingClientRect();
    const frame = frameBox();
    const scroller = document.querySelector(".main-shell");
    if (!scroller || (rect.top >= frame.top && rect.bottom <= frame.bottom))
      return;
    scroller.scrollTop += atEnd
      ? rect.bottom - frame.bottom
      : rect.top - (frame.top + frame.bottom) / 2;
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
      if (move) bring(parent);
      return false;
    }
    return false;
  };
  // The chapter list: known once its summary is drawn; then opened, and its first entry drawn.
  const lookAtChapters = () => {
    if (!chapters || watch.chapters.entries !== null) return;
    const list = document.querySelector(chapters);
    if (!list?.querySelector("summary")?.getBoundingClientRect().height) return;
    watch.chapters.listed ??= performance.now();
    if (!list.open) list.open = true;
    if (list.querySelector("nav button")?.getBoundingClientRect().height > 0)
      watch.chapters.entries = performance.now();
  };
  // Each time is taken once the look has laid the page out, so that a look's own layout counts.
  const look = () => {
    lookAtChapters();
    if (open) {
      for (let around = holder()?.closest("details"); around;) {
        around.open = true;
        around = around.parentElement?.closest("details");
      }
    }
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
    if (held.lastElementChild) bring(held.lastElementChild, true);
    if (onScreen(held, end, true, true)) watch.seen ??= performance.now();
  };
  const frame = () => {
    look();
    if (watch.seen === null || keepAtEnd || watch.chapters?.entries === null)
      requestAnimationFrame(frame);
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
      watch.middle.sample(now);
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
 *  changes of the document inside the text's box and the moves of the view; and every 100 ms,
 *  whether text is drawn at the middle of the view (not a unit's held room) and how far the
 *  reading place drifted: the first heading inside the view once one is drawn there, looked for by
 *  its words at each sample after, against where it was in the view (`placed` samples; one where
 *  the heading is no longer drawn counts as lost). */
export function holdMiddle(box) {
  const watch = window.deepResultWatch;
  const scroller = document.querySelector(".main-shell");
  const held = document.querySelector(box);
  scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
  const frame = () => scroller.getBoundingClientRect();
  const headings = () => [...held.querySelectorAll("h1, h2, h3, h4")];
  // The reading place: the first heading inside the view, once one is drawn there.
  let anchor = null;
  const placeOf = (view) => {
    const heading = headings().find((found) => {
      const rect = found.getBoundingClientRect();
      return rect.top >= view.top && rect.bottom <= view.bottom;
    });
    return (
      heading && {
        words: heading.textContent,
        at: heading.getBoundingClientRect().top - view.top,
      }
    );
  };
  let sampled = 0;
  watch.middle = {
    changes: 0,
    moves: 0,
    top: scroller.scrollTop,
    samples: 0,
    drawnInView: 0,
    placed: 0,
    placeLost: 0,
    mostDriftPx: 0,
    sample(now) {
      if (now - sampled < 100) return;
      sampled = now;
      this.samples += 1;
      const view = frame();
      const hit = document.elementFromPoint(
        view.left + view.width / 2,
        view.top + view.height / 2,
      );
      if (
        hit &&
        held.contains(hit) &&
        hit !== held &&
        !hit.closest(".cv-result-unit-held") &&
        hit.textContent.trim()
      )
        this.drawnInView += 1;
      anchor ??= placeOf(view);
      if (!anchor) return;
      this.placed += 1;
      const found = headings().find(
        (heading) => heading.textContent === anchor.words,
      );
      if (!found) {
        this.placeLost += 1;
        return;
      }
      const drift = Math.abs(
        found.getBoundingClientRect().top - view.top - anchor.at,
      );
      this.mostDriftPx = Math.max(this.mostDriftPx, Math.round(drift));
    },
  };
  new MutationObserver((records) => {
    watch.middle.changes += records.length;
  }).observe(held, {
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
    chapters: watch.chapters && { ...watch.chapters },
    stalls: watch.stalls,
    middle: watch.middle && {
      changes: watch.middle.changes,
      moves: watch.middle.moves,
      samples: watch.middle.samples,
      drawnInView: watch.middle.drawnInView,
      placed: watch.middle.placed,
      placeLost: watch.middle.placeLost,
      mostDriftPx: watch.middle.mostDriftPx,
    },
  };
}

/** The figures of a watch read at its end: seconds from the opening to the beginning on screen and
 *  to the text drawn, milliseconds from the view to its text drawn, seconds from the jump to the end
 *  to the last line on screen, the longest stall before the last line was seen and after, and where
 *  the chapter list was watched, seconds from the opening to it known and to its first entry drawn. */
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
    ...(state.chapters
      ? {
          chapterListSeconds: since(state.opened, state.chapters.listed),
          chapterEntriesSeconds: since(state.opened, state.chapters.entries),
        }
      : {}),
  };
}
