// Commands while the service is slow, each run a new application process against the fake service:
//   held:   200 requests held open by the service (20 s); meanwhile 20 calls each of
//           native_lifecycle_state and native_app_version, one at a time, are timed.
//   second: 200 requests issued together to a service that answers each after 1 s; the time until
//           the last one settled.
//   large:  one request answered with 8 MiB; native_app_version is called one at a time throughout,
//           and each call's time is kept. JSON.parse of an answer of that size is timed apart: it is
//           the one block the bridge's reading of the body into bytes (in slices) replaces.
// Medians over the runs (whole processes).
//
// Usage: CORVALA_APP=<test build> CORVALA_TEST_CERTS=<its certificates> node slow_service.mjs [runs]

import { withApp } from "../../tests/e2e/support/app.js";
import { startService } from "../../tests/e2e/support/service.js";

const runs = Number(process.argv[2] ?? "5");
const held = 200;
const large = 8 * 1024 * 1024;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function measureOnce() {
  const service = await startService();
  try {
    service.script({
      method: "GET",
      path: "/api/bench/held",
      status: 200,
      body: { ok: true },
      delayMs: 20_000,
      times: held,
    });
    service.script({
      method: "GET",
      path: "/api/bench/second",
      status: 200,
      body: { ok: true },
      delayMs: 1_000,
      times: held,
    });
    service.script({
      method: "GET",
      path: "/api/bench/large",
      status: 200,
      body: "7".repeat(large),
      times: 1,
    });
    const result = {};
    await withApp(async (app) => {
      await app.waitForPage();
      const page = (script, ...args) => app.executeAsync(script, ...args);
      // Held requests: let them reach the service, then time the other commands.
      Object.assign(
        result,
        await page(async (held, done) => {
          const invoke = (cmd, args = {}) => window.__CORVALA__.core.invoke(cmd, args);
          const timed = async (cmd) => {
            const start = performance.now();
            await invoke(cmd);
            return performance.now() - start;
          };
          for (let i = 0; i < 10; i++) await timed("native_app_version");
          await timed("native_lifecycle_state");
          for (let i = 0; i < held; i++) {
            invoke("native_request", {
              path: "/api/bench/held",
              method: "GET",
            }).catch(() => {});
          }
          await new Promise((resolve) => setTimeout(resolve, 1500));
          const lifecycle = [];
          const version = [];
          for (let i = 0; i < 20; i++) {
            lifecycle.push(await timed("native_lifecycle_state"));
            version.push(await timed("native_app_version"));
          }
          done({ lifecycle, version });
        }, held),
      );
      result.heldReached = service.requests.filter((r) => r.pathname === "/api/bench/held").length;

      // Requests to a service that takes 1 s each.
      Object.assign(
        result,
        await page(async (held, done) => {
          const start = performance.now();
          const replies = await Promise.all(
            Array.from({ length: held }, () =>
              window.__CORVALA__.core.invoke("native_request", {
                path: "/api/bench/second",
                method: "GET",
              }),
            ),
          );
          done({
            second: performance.now() - start,
            secondOk: replies.every((reply) => reply.status === 200),
          });
        }, held),
      );

      // An 8 MiB reply, with the version asked for throughout; then what parsing an answer of the
      // same size as JSON would block the page for.
      Object.assign(
        result,
        await page(async (large, done) => {
          const invoke = (cmd, args = {}) => window.__CORVALA__.core.invoke(cmd, args);
          const during = [];
          let delivered = false;
          let settled = false;
          let start = performance.now();
          invoke("native_request", { path: "/api/bench/large", method: "GET" })
            .then((reply) => (delivered = reply.bytes.length === large))
            .finally(() => (settled = true));
          // Calls answered before the reply settled show the native side; the one in flight while the
          // page takes the reply in also waits for the page itself.
          const before = [];
          while (!settled) {
            const asked = performance.now();
            await invoke("native_app_version");
            (settled ? during : before).push(performance.now() - asked);
          }
          during.push(...before);
          const largeTotal = performance.now() - start;
          const text = JSON.stringify({
            status: 200,
            contentType: "text/plain",
            bytes: Array(large).fill(55),
          });
          start = performance.now();
          JSON.parse(text);
          done({
            during,
            before,
            largeTotal,
            delivered,
            parse: performance.now() - start,
          });
        }, large),
      );
    });
    return result;
  } finally {
    await service.close();
  }
}

const rows = [];
for (let run = 0; run < runs; run++) rows.push(await measureOnce());

const max = (values) => Math.max(...values);
const report = (label, pick) => console.log(`${label.padEnd(58)} median ${median(rows.map(pick)).toFixed(1)} ms`);
console.log(`runs: ${runs} (each a new application process)`);
console.log(`held requests that reached the service: ${rows.map((r) => r.heldReached).join(", ")}`);
report("native_lifecycle_state with 200 held (median of 20)", (r) => median(r.lifecycle));
report("native_lifecycle_state with 200 held (slowest of 20)", (r) => max(r.lifecycle));
report("native_app_version with 200 held (median of 20)", (r) => median(r.version));
report("native_app_version with 200 held (slowest of 20)", (r) => max(r.version));
report("200 requests to a 1 s service, until the last settled", (r) => r.second);
console.log(
  `all 200 answered 200: ${rows.every((r) => r.secondOk)}; 8 MiB delivered: ${rows.every((r) => r.delivered)}`,
);
report("8 MiB reply, request to settled", (r) => r.largeTotal);
report("native_app_version during the 8 MiB reply (median)", (r) => median(r.during));
report("native_app_version during the 8 MiB reply (slowest)", (r) => max(r.during));
report("  slowest of those answered before the reply settled", (r) => max(r.before));
report("JSON.parse of an answer that size (not done by the bridge)", (r) => r.parse);
