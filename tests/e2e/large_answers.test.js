// Large answers, which the page reads in pieces from the core's private scheme, across a reload: the
// answers that come for the page that went are not kept for it, so the reloaded page finds room for
// all of its own.

import assert from "node:assert/strict";
import { test } from "node:test";
import { appOrigin, withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { waitForElement } from "./support/page.js";
import { startService } from "./support/service.js";
import { signIn } from "./support/sign_in_page.js";

const PATH = "/api/large-read";
const READS = 8;
// 7 MiB of JSON: eight of them fill most of what may wait unread at once (64 MiB), so answers kept for
// a page that went would leave the reloaded page room for one of its own.
const BODY = JSON.stringify({ text: "答".repeat(64) + "x".repeat((7 << 20) - 11 - 3 * 64) });

// The body's length and checksum, as the page reckons them from the bytes it got.
const BODY_MARKS = (() => {
  const bytes = Buffer.from(BODY);
  let sum = 0;
  for (const byte of bytes) sum = (sum * 31 + byte) % 1_000_000_007;
  return `${bytes.length} ${sum}`;
})();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Starts the reads in the page; each outcome is kept in the page as "ok <status> <type> <length> <sum>"
 * or "failed <text>".
 */
function startReads(app) {
  return app.execute(
    (path, reads) => {
      // Kept by these calls themselves: a call of the page that went still settles, and `window`
      // then names the reloaded page's.
      const outcomes = [];
      window.largeReads = outcomes;
      for (let read = 0; read < reads; read++) {
        window.__CORVALA__.core.invoke("native_request", { path, method: "GET" }).then(
          (reply) => {
            let sum = 0;
            for (const byte of reply.bytes) sum = (sum * 31 + byte) % 1_000_000_007;
            outcomes.push(`ok ${reply.status} ${reply.contentType} ${reply.bytes.length} ${sum}`);
          },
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

// Signed in, as a reload keeps the session: the reads on their way when it began are answered.
test("large reads cut off by a reload leave the reloaded page room for all of its own", async () => {
  const service = await startService();
  const secrets = await startSecretService();
  const script_reads = (until) =>
    service.script({
      method: "GET",
      path: PATH,
      status: 200,
      headers: { "Content-Type": "application/json" },
      body: BODY,
      times: READS,
      until,
    });
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await signIn(app);

        // The service holds its answers until the page that asked has gone and the reloaded one's
        // own reads have reached it; those are answered once the stale ones have been.
        let release_stale;
        script_reads(new Promise((resolve) => (release_stale = resolve)));
        await startReads(app);
        await service.received("GET", PATH, { count: READS });
        // Opened again at the page's own file, which loads it anew as a reload does.
        await app.call(app.driver.get(`${appOrigin}/index.html`), "loading the page again");
        await app.waitForPage();
        await waitForElement(app, ".app-shell .user strong");

        script_reads(service.received("GET", PATH, { count: READS, answered: true }));
        await startReads(app);
        await service.received("GET", PATH, { count: 2 * READS });
        release_stale();
        assert.deepEqual(await readOutcomes(app), Array(READS).fill(`ok 200 application/json ${BODY_MARKS}`));
      },
      { env: secrets.env },
    );
    assert.equal(exitCode, 0);
  } finally {
    secrets.stop();
    await service.close();
  }
});
