// Each case in the real application (release test build): a signed-in member opens the result; the
// watch reports when its beginning is on screen (its first words, for a case that names them), when its text is drawn (and how long after the
// view), when its last line is on screen after a jump to the end, and the page's longest stall while
// it opened and over the three polls of the result that follow; a case marked `middle` is then left
// with its middle in view for a while. With `print`, only the cases marked `print`, each then
// printed: the seconds until GTK's print dialog is open (answered on a private accessibility bus,
// which the application then joins) or what the page said instead, and the page's longest stall
// meanwhile. With `pdf`, only the cases marked `pdf`, each then saved as PDF through GTK's save
// dialog (answered on such a bus): the seconds from the press until the page says it is saved (or
// what it said instead), the PDF's size and the page's longest stall meanwhile. A case marked
// `chapters` has its chapter list watched; one with `replyBytes` has the service's reply holding it
// padded to that size exactly. The most memory the application's processes held is reported for
// each case.
// Usage: node bench/deep_result/app.mjs <application test build> [limit s] [print|pdf]

import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startPrintDialogs } from "../../tests/e2e/support/print_dialog.js";
import { startSaveDialogs } from "../../tests/e2e/support/save_dialog.js";
import {
  account_by_phone,
  DEMO_ACCOUNT,
} from "../../tests/service/service_state.js";
import { forEachSignedIn } from "../large_result/signed_in_app.mjs";
import { readsOf } from "../member.mjs";
import { within, worst } from "../page_watch.mjs";
import {
  CASES,
  caseTask,
  endOf,
  fillReply,
  TASK_ID,
  textOf,
} from "./cases.mjs";
import { followText } from "./follow.mjs";
import { readWatch } from "./watch.mjs";

const [appPath, limitText = "60", mode] = process.argv.slice(2);
const printing = mode === "print";
const saving = mode === "pdf";
const BOX = ".cv-result-body .markdown";
const PRINT_LIMIT_MS = 120_000;
const SAVED = "PDF已保存。";

// In the page: presses the button `label` in the result's full action bar (the last one); false
// while it is not there or not free.
function press(label) {
  const bars = document.querySelectorAll(".result-actions");
  const button = [
    ...(bars[bars.length - 1]?.querySelectorAll("button") ?? []),
  ].find((found) => found.textContent.trim() === label);
  if (!button || button.disabled) return false;
  button.click();
  return true;
}

// Presses `label` once it is free; false if it never is.
async function pressWhenFree(app, label) {
  const pressLimit = Date.now() + 30_000;
  while (!(await app.execute(press, label))) {
    if (Date.now() > pressLimit) return false;
    await sleep(100);
  }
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
  if (!(await pressWhenFree(app, "打印")))
    return { printed: "no free print button" };
  const pressed = Date.now();
  const from = await app.execute(pageNow);
  let opened;
  dialogs.opened(PRINT_LIMIT_MS).then(
    () => (opened ??= (Date.now() - pressed) / 1000),
    () => (opened ??= null),
  );
  // Until the dialog is open, or the page says the print failed.
  while (opened === undefined) {
    await sleep(100);
    const { alerts } =
      (await app.execute(pageAnswer, SAVED).catch(() => null)) ?? {};
    if (alerts) opened ??= null;
  }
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

// In the page: whether a status says `saved`, and what its alerts say.
const pageAnswer = (saved) => ({
  saved: [...document.querySelectorAll("[role=status]")].some((status) =>
    status.textContent.includes(saved),
  ),
  alerts: [...document.querySelectorAll("[role=alert]")]
    .map((alert) => alert.textContent.trim())
    .filter(Boolean)
    .join(" / "),
});

// Saves the open result as PDF once: the save dialog answered with a file in a private folder;
// seconds from the press until the page says it is saved (or what its alerts say instead), the
// file's size and the page's longest stall meanwhile.
async function saveOnce(app, dialogs) {
  const folder = mkdtempSync(join(tmpdir(), "deep-result-pdf-"));
  const file = join(folder, "result.pdf");
  try {
    if (!(await pressWhenFree(app, "保存PDF")))
      return { saved: "no free save button" };
    const pressed = Date.now();
    const from = await app.execute(pageNow);
    // Left to run out with the bus where no dialog comes.
    const answered = dialogs.answer(file, PRINT_LIMIT_MS).catch(() => null);
    let answer = { saved: false, alerts: "" };
    while (
      !answer.saved &&
      !answer.alerts &&
      Date.now() - pressed < PRINT_LIMIT_MS
    ) {
      await sleep(100);
      answer =
        (await app.execute(pageAnswer, SAVED).catch(() => null)) ?? answer;
    }
    const seconds = (Date.now() - pressed) / 1000;
    if (answer.saved) await answered;
    const state = await app.execute(readWatch).catch(() => null);
    return {
      pdfSavedSeconds: answer.saved ? seconds : null,
      ...(answer.alerts ? { pdfSaid: answer.alerts } : {}),
      pdfBytes: statSync(file, { throwIfNoEntry: false })?.size ?? null,
      worstStallSavingMs:
        state && worst(within(state.stalls, { from: from - 1, to: state.now })),
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const cases = CASES.filter((bench) =>
  printing ? bench.print : saving ? bench.pdf : true,
);
const dialogs = printing
  ? await startPrintDialogs()
  : saving
    ? await startSaveDialogs()
    : null;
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
          begin: bench.begin,
          end: endOf(bench),
          chapters: bench.chapters ? ".cv-contents" : undefined,
        },
        {
          limitMs: Number(limitText) * 1000,
          polls: () => readsOf(service, "/api/task"),
          middle: bench.middle && BOX,
          last: printing
            ? () => printOnce(app, dialogs)
            : saving
              ? () => saveOnce(app, dialogs)
              : undefined,
        },
      );
      console.log(
        JSON.stringify({
          case: bench.name,
          chars: text.length,
          bytes: Buffer.byteLength(text),
          ...(bench.replyBytes ? { replyBytes: bench.replyBytes } : {}),
          ...figures,
        }),
      );
    },
    {
      env: dialogs?.env,
      // The reply padded to its size once the member's task is in place.
      prepare: (state, bench) => {
        if (bench.replyBytes)
          fillReply(
            account_by_phone(state, DEMO_ACCOUNT.phone).tasks[0],
            bench.replyBytes,
          );
      },
    },
  );
} finally {
  dialogs?.stop();
}
