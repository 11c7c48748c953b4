// Each case in the real application (release test build): a signed-in member opens the result; the
// watch reports when its beginning is on screen, when its text is drawn (and how long after the
// view), when its last line is on screen after a jump to the end, and the page's longest stall while
// it opened and over the three polls of the result that follow; a case marked `middle` is then left
// with its middle in view for a while. With `print`, only the cases marked `print`, each then
// printed: the seconds until GTK's print dialog is open (answered on a private accessibility bus,
// which the application then joins) or what the page said instead, and the page's longest stall
// meanwhile. The most memory the application's processes held is reported for each case.
// Usage: node bench/deep_result/app.mjs <application test build> [limit s] [print]

import { setTimeout as sleep } from "node:timers/promises";
import { startPrintDialogs } from "../../tests/e2e/support/print_dialog.js";
import { forEachSignedIn } from "../large_result/signed_in_app.mjs";
import { readsOf } from "../member.mjs";
import { within, worst } from "../page_watch.mjs";
import { CASES, caseTask, endOf, TASK_ID, textOf } from "./cases.mjs";
import { followText } from "./follow.mjs";
import { readWatch } from "./watch.mjs";

const [appPath, limitText = "60", mode] = process.argv.slice(2);
const printing = mode === "print";
const BOX = ".cv-result-body .markdown";
const PRINT_LIMIT_MS = 120_000;

// In the page: presses "打印" in the result's full action bar (the last one); false while it is not
// there or not free.
function pressPrint() {
  const bars = document.querySelectorAll(".result-actions");
  const button = [
    ...(bars[bars.length - 1]?.querySelectorAll("button") ?? []),
  ].find((found) => found.textContent.trim() === "打印");
  if (!button || button.disabled) return false;
  button.click();
  return true;
}

const pageNow = () => performance.now();

// In the page: what its statuses and alerts say (a print that failed tells the member so).
const actionsSay = () =>
  [...document.querySelectorAll("[role=alert], [role=status]")]
    .map((said) => said.textContent.trim())
    .filter(Boolean)
    .join(" / ");

// Prints the open result once: seconds from the press until the print dialog is open, the page's
// longest stall meanwhile; the dialog is then cancelled.
async function printOnce(app, dialogs) {
  const pressLimit = Date.now() + 30_000;
  while (!(await app.execute(pressPrint))) {
    if (Date.now() > pressLimit) return { printed: "no free print button" };
    await sleep(100);
  }
  const pressed = Date.now();
  const from = await app.execute(pageNow);
  const opened = await dialogs.opened(PRINT_LIMIT_MS).then(
    () => (Date.now() - pressed) / 1000,
    () => null,
  );
  const state = await app.execute(readWatch).catch(() => null);
  const said = await app.execute(actionsSay).catch(() => null);
  if (opened !== null) await dialogs.cancel();
  return {
    printDialogSeconds: opened,
    ...(said ? { printSaid: said } : {}),
    worstStallPrintingMs:
      state && worst(within(state.stalls, { from: from - 1, to: state.now })),
  };
}

const cases = printing ? CASES.filter((bench) => bench.print) : CASES;
const dialogs = printing ? await startPrintDialogs() : null;
try {
  await forEachSignedIn(
    appPath,
    cases,
    caseTask,
    async (app, service, bench) => {
      const text = textOf(bench.runs);
      const figures = await followText(
        app,
        app.pid,
        {
          path: `/results/${TASK_ID}`,
          box: BOX,
          view: ".cv-result-body",
          end: endOf(bench),
        },
        {
          limitMs: Number(limitText) * 1000,
          polls: () => readsOf(service, "/api/task"),
          middle: bench.middle && BOX,
          last: printing ? () => printOnce(app, dialogs) : undefined,
        },
      );
      console.log(
        JSON.stringify({
          case: bench.name,
          chars: text.length,
          bytes: Buffer.byteLength(text),
          ...figures,
        }),
      );
    },
    { env: dialogs?.env },
  );
} finally {
  dialogs?.stop();
}
