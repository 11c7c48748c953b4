// Texts of one-character paragraphs taller than the engines lay out, in headless Chromium against the
// built page and the fake service (HTTP): for each size, the height the scroller asks of the page once
// the text's beginning is drawn, and the time End takes to show the text's last line (from the key
// to the first frame with the last paragraph drawn at the foot of the text, the scroller at its
// foot and nothing of the text waiting).
// Usage: node bench/tall_text/chromium.mjs <built page folder>

import {
  go,
  launch_browser,
  script_task,
  serve,
} from "../../web/tests/browser/support.js";
import { at_rest } from "../../web/tests/browser/long_result.js";
import { setUpMember } from "../member.mjs";
import { signedInPage } from "../signed_in_page.mjs";

const SIZES = (process.env.TALL_TEXT_SIZES ?? "1000000,2000000,2800000")
  .split(",")
  .map(Number);
const LETTERS = [..."abcdefghijklmnopqrstuvwxyz"];

/** A text of about `chars` characters: one-letter paragraphs, the last one a mark of its own. */
function text_of(chars) {
  const count = Math.ceil((chars + 2) / 3);
  return [
    ...Array.from(
      { length: count - 1 },
      (_, at) => LETTERS[at % LETTERS.length],
    ),
    "末",
  ].join("\n\n");
}

// In the page: from the next key pressed, the time to the first frame that shows the text's end.
function watch_end() {
  const scroller = document.querySelector(".main-shell");
  window.__end = new Promise((resolve) => {
    addEventListener(
      "keydown",
      (event) => {
        const pressed = event.timeStamp;
        const look = (now) => {
          const body = document.querySelector(".cv-result-body .markdown");
          const end = [...body.querySelectorAll("p")].at(-1);
          const foot =
            body.getBoundingClientRect().bottom -
            (end?.getBoundingClientRect().bottom ?? -Infinity);
          const at_foot =
            scroller.scrollTop >=
            scroller.scrollHeight - scroller.clientHeight - 1;
          if (
            end?.textContent === "末" &&
            foot < 32 &&
            at_foot &&
            !body.hasAttribute("aria-busy")
          ) {
            resolve({
              ms: Math.round(now - pressed),
              height: scroller.scrollHeight,
            });
          } else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      },
      { once: true, capture: true },
    );
  });
}

const [dist] = process.argv.slice(2);
const service = await serve(dist);
const browser = await launch_browser(["--enable-smooth-scrolling"]);
try {
  for (const chars of SIZES) {
    const text = text_of(chars);
    service.reset();
    setUpMember(service.state, (profileId) => [
      script_task({
        id: `t-tall-${chars}`,
        result: text,
        profile_id: profileId,
      }),
    ]);
    const { page, context } = await signedInPage(browser, service.origin);
    await go(page, `/results/t-tall-${chars}`);
    await at_rest(page);
    const opened = await page.evaluate(
      () => document.querySelector(".main-shell").scrollHeight,
    );
    await page.locator(".cv-result-body p").first().click();
    await page.evaluate(watch_end);
    await page.keyboard.press("End");
    const end = await page.evaluate(() => window.__end);
    console.log(
      JSON.stringify({
        chars: text.length,
        paragraphs: (text.length + 2) / 3,
        height_opened: opened,
        end_ms: end.ms,
        height_at_end: end.height,
      }),
    );
    await context.close();
  }
} finally {
  await browser.close();
  await service.close();
}
