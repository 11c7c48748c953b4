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

/** In the page: watches the result's scroller until a scroll has ended (`scrollend`) and then nothing
 *  on it has moved for some frames (the window draws the text near the view at rest); `window.__rest`
 *  gives where it rests then. */
export function watch_rest() {
  const scroller = document.querySelector(".main-shell");
  const STILL_FRAMES = 12;
  window.__rest = new Promise((resolve) => {
    let ended = false;
    scroller.addEventListener("scrollend", () => (ended = true), { once: true });
    let last = "";
    let still = 0;
    const look = () => {
      const now = `${scroller.scrollTop} ${scroller.scrollHeight}`;
      still = now === last ? still + 1 : 0;
      last = now;
      if (ended && still >= STILL_FRAMES) {
        resolve({ top: scroller.scrollTop, end: scroller.scrollHeight - scroller.clientHeight });
      } else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}
