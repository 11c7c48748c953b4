// View benchmark: the time from a press on a menu entry to the view's content, in the real
// application against the fake service over TLS, for every entry of a member's, a teacher's and an
// operations account's menu. Each round starts the application, signs the account in, lets the
// home sit idle, then presses every entry once (the first opening of each view) and every entry
// again. The time is taken in the page: from just before the press's click to the first animation
// frame in which the entry is current and the workspace shows its view with no "正在读取" status
// left and at least one of its places filled, that is, the frame that paints the content.
//
// Usage: bench/views/run.sh [rounds] [idle s], or
//        CORVALA_APP=<application test build> node views.mjs [rounds] [idle s]

import { setTimeout as sleep } from "node:timers/promises";
import { withApp } from "../../tests/e2e/support/app.js";
import { startSecretService } from "../../tests/e2e/support/keyring.js";
import { startService } from "../../tests/e2e/support/service.js";
import { signIn } from "../../tests/e2e/support/sign_in_page.js";
import {
  DEMO_ACCOUNT,
  update_account,
} from "../../tests/service/service_state.js";
import { percentile } from "../figures.mjs";
import { installWorkspaceShows } from "./workspace_shows.mjs";

const [roundsText = "5", idleText = "2"] = process.argv.slice(2);
const rounds = Number(roundsText);
const idleMs = Number(idleText) * 1000;
const roles = ["member", "teacher", "operations"];
const homeLabel = "工作台";
// Between presses, so that one view's reads and renders are over before the next press.
const pauseMs = 400;

/** Presses the menu entry `label` in the page and answers the milliseconds until its view's content
 *  is in a frame, or a text saying what the page still showed after 10 s. */
function pressAndTime(app, label) {
  return app.executeAsync((label, done) => {
    const entry = [...document.querySelectorAll("#cv-full-nav button")].find(
      (button) => button.getAttribute("aria-label") === label,
    );
    if (!entry) return done(`no menu entry ${label}`);
    const shown = () => window.__workspaceShows(entry, "innerText");
    const start = performance.now();
    entry.click();
    const frame = () => {
      if (shown()) done(performance.now() - start);
      else if (performance.now() - start > 10_000)
        done(
          `${label}: no content after 10 s: ${document.querySelector("main")?.innerText.slice(0, 200)}`,
        );
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, label);
}

/** One round for one role: { first: {label: ms}, again: {label: ms} }. */
async function round(role) {
  const service = await startService({ keepAliveMs: 10 * 60_000 });
  update_account(service.state, DEMO_ACCOUNT.phone, { role });
  const secrets = await startSecretService();
  const times = { first: {}, again: {} };
  try {
    await withApp(
      async (app) => {
        await app.waitForPage();
        await signIn(app);
        await installWorkspaceShows(app);
        await sleep(idleMs);
        const labels = await app.execute(() =>
          [...document.querySelectorAll("#cv-full-nav button")].map((button) =>
            button.getAttribute("aria-label"),
          ),
        );
        // Home last, so that it too is pressed from another view.
        const order = [
          ...labels.filter((label) => label !== homeLabel),
          homeLabel,
        ];
        for (const pass of ["first", "again"]) {
          for (const label of order) {
            const ms = await pressAndTime(app, label);
            if (typeof ms !== "number") throw new Error(`${role}: ${ms}`);
            times[pass][label] = ms;
            await sleep(pauseMs);
          }
        }
      },
      { env: secrets.env },
    );
  } finally {
    secrets.stop();
    await service.close();
  }
  return times;
}

const samples = new Map(); // "role|label|pass" -> ms[]
for (let i = 0; i < rounds; i += 1) {
  // Roles alternate within each round, so that the machine's load falls on all alike.
  for (const role of roles) {
    const times = await round(role);
    for (const pass of ["first", "again"])
      for (const [label, ms] of Object.entries(times[pass])) {
        const key = `${role}|${label}|${pass}`;
        samples.set(key, [...(samples.get(key) ?? []), ms]);
      }
  }
}

const load = (await import("node:os")).loadavg()[0];
console.log(
  `${rounds} rounds; load average (1 min) at the end: ${load.toFixed(1)}`,
);
console.log("| role | view | first p50 | first p95 | again p50 | again p95 |");
console.log("|---|---|---|---|---|---|");
const all = { first: [], again: [] };
for (const key of samples.keys()) {
  const [role, label, pass] = key.split("|");
  if (pass !== "first") continue;
  const first = samples.get(key);
  const again = samples.get(`${role}|${label}|again`);
  all.first.push(...first);
  all.again.push(...again);
  const cell = (values, p) => `${percentile(values, p).toFixed(0)} ms`;
  console.log(
    `| ${role} | ${label} | ${cell(first, 50)} | ${cell(first, 95)} | ${cell(again, 50)} | ${cell(again, 95)} |`,
  );
}
const worst = (pass) => Math.max(...all[pass]);
console.log(
  `every press: first p50 ${percentile(all.first, 50).toFixed(0)} ms, p95 ${percentile(all.first, 95).toFixed(0)} ms, ` +
    `max ${worst("first").toFixed(0)} ms; again p50 ${percentile(all.again, 50).toFixed(0)} ms, ` +
    `p95 ${percentile(all.again, 95).toFixed(0)} ms, max ${worst("again").toFixed(0)} ms`,
);
