// Each case in the real application (release test build): a signed-in member opens the result, the
// page is kept scrolled to its end, and the watch reports when the text's last line is on screen and
// the page's longest stall while it opened and over the three polls of the result that follow.
// Usage: node bench/deep_result/app.mjs <application test build> [limit s]

import { loadAverage } from "../figures.mjs";
import { forEachSignedIn } from "../large_result/signed_in_app.mjs";
import { CASES, caseTask, textOf } from "./cases.mjs";
import { figures, installWatch, readWatch } from "./watch.mjs";

const [appPath, limitText = "60"] = process.argv.slice(2);
const FOLLOWED_POLLS = 3;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

await forEachSignedIn(appPath, CASES, caseTask, async (app, service, bench) => {
  const load = loadAverage();
  const polls = () =>
    service.requests.filter((request) => request.pathname === "/api/task")
      .length;
  const limit = Date.now() + Number(limitText) * 1000;
  const path = `/results/${caseTask(bench).id}`;
  await app.execute(installWatch, {
    path,
    suffix: textOf(bench.runs).slice(-8),
  });
  // A page held up longer than the driver waits for a script gives nothing this time.
  const read = () => app.execute(readWatch).catch(() => null);
  let state = await read();
  while (state?.seen == null && Date.now() < limit) {
    await sleep(100);
    state = await read();
  }
  // The polls that follow, each answered and taken in by the page.
  const pollsAtSeen = polls();
  while (polls() < pollsAtSeen + FOLLOWED_POLLS && Date.now() < limit)
    await sleep(100);
  await sleep(1_000);
  state = await read();
  console.log(
    JSON.stringify({
      case: bench.name,
      load,
      ...(state ? figures(state) : { answering: false }),
      pollsFollowed: polls() - pollsAtSeen,
      loadAfter: loadAverage(),
    }),
  );
});
