// The same text as the only content of a bare page in the same engine: the minimal window
// (bench/startup/minimal_window.c, WebKitGTK) with the text put in as one paragraph, watched and
// followed as the result page is (watch.mjs, follow.mjs), as long as the result page's polls take.
// Usage: node bench/deep_result/bare_page.mjs <minimal window> [rounds]

import { withApp } from "../../tests/e2e/support/app.js";
import { waitForMinimalPage } from "../idle/session.mjs";
import { CASES, endOf } from "./cases.mjs";
import { followText } from "./follow.mjs";

const [minimalPath, roundsText = "1"] = process.argv.slice(2);
const LIMIT_MS = 60_000;

for (const bench of CASES) {
  for (let round = 0; round < Number(roundsText); round += 1) {
    await withApp(
      async (page) => {
        await waitForMinimalPage(page);
        const figures = await followText(
          page,
          page.pid,
          { runs: bench.runs, end: endOf(bench) },
          { limitMs: LIMIT_MS },
        );
        console.log(
          JSON.stringify({ case: bench.name, page: "bare", ...figures }),
        );
      },
      { binary: minimalPath, name: "Minimal" },
    );
  }
}
