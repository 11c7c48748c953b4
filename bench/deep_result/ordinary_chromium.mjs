// The ordinary result of 10 KB (cases.mjs) in headless Chromium against the fake service, in each
// built page named on the command line (name=folder: a page of this tree beside pages of earlier
// commits), the pages taking turns, `rounds` times each: milliseconds from the result's view in the
// document to its text drawn, and seconds from the opening to the beginning on screen; the middle
// values of each page. $CHROMIUM_CASE (a part of a case's name) opens that case of cases.mjs instead.
// Usage:
//   node bench/deep_result/ordinary_chromium.mjs <rounds> <name=built page folder>...

import { setTimeout as sleep } from "node:timers/promises";
import { launch_browser, serve } from "../../web/tests/browser/support.js";
import { median } from "../figures.mjs";
import { setUpMember } from "../member.mjs";
import { signedInPage } from "../signed_in_page.mjs";
import { CASES, caseTask, endOf, ORDINARY, TASK_ID } from "./cases.mjs";
import { figures, installWatch, readWatch } from "./watch.mjs";

const [roundsText, ...named] = process.argv.slice(2);
const LIMIT_MS = 30_000;
const namedCase = process.env.CHROMIUM_CASE;
const bench = namedCase
  ? CASES.find(({ name }) => name.includes(namedCase))
  : ORDINARY;

const pages = await Promise.all(
  named.map(async (entry) => {
    const [name, dist] = entry.split("=");
    return { name, service: await serve(dist), rounds: [] };
  }),
);
const browser = await launch_browser();
try {
  for (let round = 0; round < Number(roundsText); round += 1) {
    for (const { service, rounds } of pages) {
      service.reset();
      setUpMember(service.state, (profileId) => [
        { ...caseTask(bench), profile_id: profileId },
      ]);
      const { page, context } = await signedInPage(browser, service.origin);
      await page.evaluate(installWatch, {
        path: `/results/${TASK_ID}`,
        box: ".cv-result-body .markdown",
        view: ".cv-result-body",
        end: endOf(bench),
      });
      const limit = Date.now() + LIMIT_MS;
      let state = await page.evaluate(readWatch);
      while (state.drawn === null && Date.now() < limit) {
        await sleep(100);
        state = await page.evaluate(readWatch);
      }
      rounds.push(figures(state));
      await context.close();
    }
  }
} finally {
  await browser.close();
  await Promise.all(pages.map(({ service }) => service.close()));
}
for (const { name, rounds } of pages) {
  const middle = (key) => median(rounds.map((figure) => figure[key]));
  console.log(
    JSON.stringify({
      page: name,
      drawnAfterViewMs: rounds.map((figure) => figure.drawnAfterViewMs),
      drawnAfterViewMedianMs: middle("drawnAfterViewMs"),
      shownMedianSeconds: middle("shownSeconds"),
    }),
  );
}
