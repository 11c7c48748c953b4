// What the idle benchmark and its profile share: the fake service that keeps idle connections open,
// the minimal window's ready page, and the member's views visited once each, then home again.

import { setTimeout as sleep } from "node:timers/promises";
import { openRoute, waitForElement } from "../../tests/e2e/support/page.js";
import { startService } from "../../tests/e2e/support/service.js";

const memberViews = [
  "/conversations",
  "/tools",
  "/results",
  "/membership",
  "/profiles",
  "/learning",
  "/account",
  "/account/security",
  "/preferences",
  "/home",
];

/** The fake service on a free port, over TLS, keeping idle connections open for 10 minutes. */
export function startKeptOpenService() {
  return startService({ keepAliveMs: 10 * 60_000 });
}

export async function waitForMinimalPage(app) {
  while (!(await app.execute(() => document.readyState === "complete")))
    await sleep(50);
}

export async function visitEveryView(app) {
  for (const route of memberViews) {
    await openRoute(app, route);
    await waitForElement(app, ".app-shell main.workspace");
    await sleep(1500);
  }
}
