// Large answers, which the page reads in pieces from the core's private scheme, across a reload: the
// answers that come for the page that went are not kept for it, so the reloaded page finds room for
// all of its own.

import assert from "node:assert/strict";
import { test } from "node:test";
import { appOrigin, withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { waitForElement } from "./support/page.js";
import { received, startService } from "./support/service.js";
import { signIn } from "./support/sign_in_page.js";

const PATH = "/api/large-read";
const READS = 8;
// 7 MiB of JSON: eight of them fill most of what may wait unread at once (64 MiB), so answers kept for
// a page that went would leave the reloaded page room for one of its own.
const BODY = JSON.stringify({ text: "x".repeat((7 << 20) - 11) });

// How long the service holds the first reads: the page loads anew well within it.
const STALE_DELAY_MS = 8_000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Starts the reads in the page; each outcome is kept in the page as "ok <bytes>" or "failed <text>". */
function startReads(app) {
  return app.execute(
    (path, reads) => {
      // Kept by these calls themselves: a call of the page that went still settles, and `window`
      // then names the reloaded page's.
      const outcomes = [];
      window.largeReads = outcomes;
      for (let read = 0; read < reads; read++) {
        window.__CORVALA__.core.invoke("native_request", { path, method: "GET" }).then(
          (reply) => outcomes.push(`ok ${reply.bytes.length}`),
          (failure) => outcomes.push(`failed ${failure.message}`),
        );
      }
    },
    PATH,
    READS,
  );
}

async function readOutcomes(app, ms = 120_000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const outcomes = await app.execute(() => window.largeReads);
    if (outcomes.length === READS) return outcomes.sort();
    if (Date.now() > deadline) throw new Error(`only ${outcomes.length} of the reads settled in time`);
    await sleep(200);
  }
}

async function waitUntil(holds, what, ms = 10_000) {
  const deadline = Date.now() + ms;
  while (!holds()) {
    if (Date.now() > deadline) throw new Error(`timed out: ${what}`);
    await sleep(20);
  }
}

// Signed in, as a reload keeps the session: the reads on their way when it began are answered.
test("large reads cut off by a reload leave the reloaded page room for all of its own", async () => {
  const service = await startService();
  const secrets = await startSecretService();
  const script_reads = (delayMs) =>
    service.script({
      method: "GET",
      path: PATH,
      status: 200,
      headers: { "Content-Type": "application/json" },
      body: BODY,
      times: READS,
      delayMs,
    });
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await signIn(app);

        // The service holds its answers until the page that asked has gone and the reloaded one shows.
        script_reads(STALE_DELAY_MS);
        await startReads(app);
        await waitUntil(() => received(service, "GET", PATH).length === READS, "the reads reaching the service");
        const stale = received(service, "GET", PATH);
        // Opened again at the page's own file, which loads it anew as a reload does.
        await app.call(app.driver.get(`${appOrigin}/index.html`), "loading the page again");
        await app.waitForPage();
        await waitForElement(app, ".app-shell .user strong");
        assert.ok(
          stale.every((request) => request.status === undefined),
          "the reads are answered only after the reload",
        );

        // The reloaded page's own reads are answered just after those of the page that went.
        script_reads(Math.max(0, stale[0].time + STALE_DELAY_MS + 500 - Date.now()));
        await startReads(app);
        assert.deepEqual(await readOutcomes(app), Array(READS).fill(`ok ${Buffer.byteLength(BODY)}`));
      },
      { env: secrets.env },
    );
    assert.equal(exitCode, 0);
  } finally {
    secrets.stop();
    await service.close();
  }
});
