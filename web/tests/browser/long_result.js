// Long results as the browser tests read them: chapters of numbered paragraphs, and where the
// screen comes to rest over them.

/** Paragraph `number` of a long result: its number is the first thing it says. */
export const paragraph = (number) =>
  `第 ${number} 段：门店客流与复购需要持续跟进，重点核对价格与库存，每周复盘一次，记录顾客反馈并调整陈列。`;

/** A text of `count` chapters of `length` paragraphs each (some 10 KiB a chapter of 55). */
export function chapters(count, length = 55) {
  const chapter = (number) =>
    [`# 第 ${number} 章`, ...Array.from({ length }, (_, at) => paragraph(number * 1_000 + at))].join("\n\n");
  return Array.from({ length: count }, (_, at) => chapter(at + 1)).join("\n\n");
}

/** Waits until the result's chapter list counts `count` chapters: its reading is drawn. */
export const chapters_listed = (page, count) =>
  page.waitForFunction(
    (wanted) => document.querySelector(".cv-contents > summary")?.textContent === `章节导航 ${wanted} 节`,
    count,
  );

/** In the page: the text of the first paragraph of the result that begins on screen, undefined while
 *  none is drawn there. A unit's seam (an empty paragraph holding only a block's margin) is none. */
export function first_on_screen() {
  const { top, bottom } = document.querySelector(".main-shell").getBoundingClientRect();
  return [...document.querySelectorAll(".cv-result-body p:not(.cv-unit-seam)")].find((block) => {
    const at = block.getBoundingClientRect().top;
    return at >= top && at < bottom;
  })?.textContent;
}

/** In the page: watches the result's scroller until it rests, and gives where (`{ top, end }`) in
 *  `window.__rest`. At rest, its position and height have stayed the same for some frames and the
 *  text near the view is drawn. `pressed` (the default): the watch begins with the next key pressed,
 *  and the scroll that key starts must have ended first (`scrollend`; an engine that tells of none,
 *  once the screen has left where it was), unless the screen has not moved at all for many frames
 *  (the key moved nothing). Used by the browser tests and by the real application's (`tests/e2e`). */
export function watch_rest(pressed = true) {
  const scroller = document.querySelector(".main-shell");
  const STILL_FRAMES = 12;
  const UNMOVED_FRAMES = 120;
  const told = "onscrollend" in scroller;
  const from = scroller.scrollTop;
  let ended = !pressed;
  scroller.addEventListener("scrollend", () => (ended = true), { once: true });
  window.__rest = new Promise((resolve) => {
    let last = "";
    let still = 0;
    const look = () => {
      const now = `${scroller.scrollTop} ${scroller.scrollHeight}`;
      still = now === last ? still + 1 : 0;
      last = now;
      const left = scroller.scrollTop !== from;
      const over = ended || (!told && left);
      const drawn = document.querySelector(".cv-result-body .markdown:not([aria-busy])");
      if (drawn && ((over && still >= STILL_FRAMES) || (!left && still >= UNMOVED_FRAMES))) {
        resolve({ top: scroller.scrollTop, end: scroller.scrollHeight - scroller.clientHeight });
      } else requestAnimationFrame(look);
    };
    // A chord's modifier comes first, maybe long before its key on a busy machine: its key begins the watch.
    const begin = (event) => {
      if (["Control", "Shift", "Alt", "Meta"].includes(event.key)) return;
      removeEventListener("keydown", begin, true);
      requestAnimationFrame(look);
    };
    if (pressed) addEventListener("keydown", begin, true);
    else requestAnimationFrame(look);
  });
}

/** Presses each of `presses` ([key, "top" | "end"]) in turn and tells each that left the result's
 *  scroller resting elsewhere, with where it rested. */
export async function presses_missed(page, presses) {
  const missed = [];
  for (const [key, where] of presses) {
    await page.evaluate(watch_rest);
    await page.keyboard.press(key);
    const rest = await page.evaluate(() => window.__rest);
    const reached = where === "top" ? rest.top <= 1 : rest.top >= rest.end - 1;
    if (!reached) missed.push(`${key}: at ${Math.round(rest.top)} of ${Math.round(rest.end)}`);
  }
  return missed;
}

/** Where the result's scroller rests with nothing pressed (`watch_rest`). */
export async function at_rest(page) {
  await page.evaluate(watch_rest, false);
  return page.evaluate(() => window.__rest);
}

/** In the page: the result's block (paragraph or heading) at the bottom of the screen, the last that
 *  begins on it, and where it begins. */
export function block_at_bottom() {
  const { top, bottom } = document.querySelector(".main-shell").getBoundingClientRect();
  let found = null;
  for (const block of document.querySelectorAll(".cv-result-body .cv-result-unit > :is(p, h1, h2)")) {
    const at = block.getBoundingClientRect().top;
    if (at >= top && at < bottom) found = { text: block.textContent, top: at };
  }
  return found;
}

/** In the page: where the result's drawn block of `text` begins, null where none is drawn. */
export function top_of(text) {
  const blocks = document.querySelectorAll(".cv-result-body .cv-result-unit > :is(p, h1, h2)");
  return [...blocks].find((block) => block.textContent === text)?.getBoundingClientRect().top ?? null;
}
