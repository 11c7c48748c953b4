// The index's figures in headless Chromium against the built page and the fake service (HTTP).
// Usage: node bench/index_figures/chromium.mjs <built page folder> [limit s] [rounds]

import { launch_browser, serve } from "../../web/tests/browser/support.js";
import { setUpMember } from "../member.mjs";
import { signedInPage } from "../signed_in_page.mjs";
import { measureCase } from "./measure.mjs";
import { caseTask, eachRound } from "./rounds.mjs";

const [dist, limitText = "60", roundsText = "3"] = process.argv.slice(2);
const limitS = Number(limitText);
const service = await serve(dist);
const browser = await launch_browser();
try {
  await eachRound(Number(roundsText), limitS, async (bench) => {
    service.reset();
    setUpMember(service.state, (profileId) => [
      { ...caseTask(bench), profile_id: profileId },
    ]);
    const { page, context } = await signedInPage(browser, service.origin);
    try {
      return await measureCase(
        (fn, arg) => page.evaluate(fn, arg),
        bench,
        limitS * 1000,
      );
    } finally {
      await context.close();
    }
  });
} finally {
  await browser.close();
  await service.close();
}
