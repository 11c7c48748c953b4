// Round trip of the command bridge, measured inside the page: one native_app_version call at a time
// (timed over 20 calls in a row, as the page's clock may be coarse), and 200 calls issued together
// and awaited as a batch. Median over the rounds.
//
// Usage: CORVALA_APP=<test build> node bridge_roundtrip.mjs [rounds]   (see run.sh)

import { withApp } from "../../tests/e2e/support/app.js";

const rounds = Number(process.argv[2] ?? "31");
const parallel = 200;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const timings = await (async () => {
  let result;
  await withApp(async (app) => {
    await app.waitForPage();
    result = await app.executeAsync(
      async (rounds, parallel, done) => {
        const invoke = () => window.__CORVALA__.core.invoke("native_app_version", {});
        for (let i = 0; i < 20; i++) await invoke(); // warm-up
        const single = [];
        const batch = [];
        for (let round = 0; round < rounds; round++) {
          let start = performance.now();
          for (let i = 0; i < 20; i++) await invoke();
          single.push((performance.now() - start) / 20);
          start = performance.now();
          const answers = await Promise.all(Array.from({ length: parallel }, invoke));
          batch.push(performance.now() - start);
          if (answers.some((answer) => answer !== "1.2.4")) throw new Error("wrong answer");
        }
        done({ single, batch });
      },
      rounds,
      parallel,
    );
  });
  return result;
})();

const single = median(timings.single);
const batch = median(timings.batch);
console.log(`rounds: ${rounds}`);
console.log(`one call:         median ${single.toFixed(3)} ms`);
console.log(`${parallel} parallel calls: median ${batch.toFixed(2)} ms (${((batch / parallel) * 1000).toFixed(1)} µs per call)`);
