// The same text as the only content of a bare page in the same engine: the minimal window
// (bench/startup/minimal_window.c, WebKitGTK) with the text put in as one paragraph, watched as the
// result page is (watch.mjs). Usage: node bench/deep_result/bare_page.mjs <minimal window> [rounds]

import { loadAverage } from "../figures.mjs";
import { withApp } from "../../tests/e2e/support/app.js";
import { waitForMinimalPage } from "../idle/session.mjs";
import { CASES, textOf } from "./cases.mjs";
import { figures, installWatch, readWatch } from "./watch.mjs";

const [minimalPath, roundsText = "1"] = process.argv.slice(2);
const LIMIT_MS = 60_000;
// The page's stalls are watched as long after the last line is seen as they are on the result page.
const AFTER_MS = 8_500;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

for (const bench of CASES) {
  for (let round = 0; round < Number(roundsText); round += 1) {
    await withApp(
      async (page) => {
        await waitForMinimalPage(page);
        const load = loadAverage();
        await page.execute(installWatch, {
          runs: bench.runs,
          suffix: textOf(bench.runs).slice(-8),
        });
        const limit = Date.now() + LIMIT_MS;
        let state = await page.execute(readWatch);
        while (state.seen === null && Date.now() < limit) {
          await sleep(100);
          state = await page.execute(readWatch);
        }
        await sleep(AFTER_MS);
        state = await page.execute(readWatch);
        console.log(
          JSON.stringify({
            case: bench.name,
            page: "bare",
            load,
            ...figures(state),
          }),
        );
      },
      { binary: minimalPath, name: "Minimal" },
    );
  }
}
