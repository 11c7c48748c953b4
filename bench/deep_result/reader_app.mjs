// Each case in the real application (release test build) as app.mjs opens it, with the page's talk
// with its Markdown reader logged (reader_log.mjs): beside app.mjs's figures, the requests and
// replies by kind, the page's time in each kind of reply, how many workers answered, and which
// replies the page handled during each of its stalls over 50 ms. For finding what holds the page
// in the engine the application runs, which has no profiler at hand.
// Usage: DEEP_RESULT_CASES=41 node bench/deep_result/reader_app.mjs <application test build> [limit s]

import { forEachSignedIn } from "../large_result/signed_in_app.mjs";
import { readsOf } from "../member.mjs";
import { CASES, caseTask, endOf, TASK_ID } from "./cases.mjs";
import { followText } from "./follow.mjs";
import {
  installReaderLog,
  readerSummary,
  readReaderLog,
} from "./reader_log.mjs";
import { readWatch } from "./watch.mjs";

const [appPath, limitText = "120"] = process.argv.slice(2);

await forEachSignedIn(appPath, CASES, caseTask, async (app, service, bench) => {
  await app.execute(installReaderLog);
  const figures = await followText(
    app,
    app.pid,
    {
      path: `/results/${TASK_ID}`,
      box: ".cv-result-body .markdown",
      view: ".cv-result-body",
      end: endOf(bench),
      chapters: bench.chapters ? ".cv-contents" : undefined,
    },
    {
      limitMs: Number(limitText) * 1000,
      polls: () => readsOf(service, "/api/task"),
    },
  );
  const state = await app.execute(readWatch);
  const log = await app.execute(readReaderLog);
  console.log(
    JSON.stringify({
      case: bench.name,
      ...figures,
      reader: readerSummary(log, state.stalls),
    }),
  );
});
