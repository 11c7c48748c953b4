// The large-result scenario in headless Chromium against the built page and the fake service (HTTP).
// Usage: node bench/large_result/chromium.mjs <built page folder> [limit s]

import { launch_browser, serve } from "../../web/tests/browser/support.js";
import { readsOf, setUpMember } from "../member.mjs";
import { chromiumPageProcess } from "../page_process.mjs";
import { signedInPage } from "../signed_in_page.mjs";
import { CASES, largeTask, loadAverage, measureCase } from "./measure.mjs";

const [dist, limitText = "120"] = process.argv.slice(2);
const service = await serve(dist);
const browser = await launch_browser();
try {
  for (const bench of CASES) {
    service.reset();
    setUpMember(service.state, (profileId) => [
      { ...largeTask(bench), profile_id: profileId },
    ]);
    const { page, context } = await signedInPage(browser, service.origin);
    const load = loadAverage();
    const figures = await measureCase(
      {
        run: (fn, arg) => page.evaluate(fn, arg),
        pageProcess: chromiumPageProcess,
        polls: () => readsOf(service, "/api/task"),
      },
      Number(limitText) * 1000,
    );
    console.log(JSON.stringify({ case: bench.name, load, ...figures }));
    await context.close();
  }
} finally {
  await browser.close();
  await service.close();
}
