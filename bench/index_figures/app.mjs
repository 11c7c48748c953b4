// The index's figures in the real application (release test build) under a virtual display, driven
// by WebKitWebDriver against the fake service over TLS. One application start per case and round.
// Usage: node bench/index_figures/app.mjs <application test build> [limit s] [rounds]

import { forEachSignedIn } from "../large_result/signed_in_app.mjs";
import { measureCase } from "./measure.mjs";
import { caseTask, eachRound } from "./rounds.mjs";

const [appPath, limitText = "60", roundsText = "3"] = process.argv.slice(2);
const limitS = Number(limitText);
await eachRound(Number(roundsText), limitS, async (bench) => {
  let figures;
  await forEachSignedIn(appPath, [bench], caseTask, async (app) => {
    figures = await measureCase(
      (fn, arg) => app.execute(fn, arg),
      bench,
      limitS * 1000,
    );
  });
  return figures;
});
