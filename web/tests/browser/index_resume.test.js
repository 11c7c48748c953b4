// A result over the whole-reading limit, with notes, in the built page in Chromium against the fake
// service: when a step of its index misses its deadline, the page replaces the worker and opens the
// text on the new one with what the index found so far, and the index goes on from there to its end.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { signed_in_with_results } from "./result_member.js";
import { built_page_suite, go } from "./support.js";

const FILLER = "门店客流与复购需要持续跟进，核对价格与库存，每周复盘一次。".repeat(6);
// About 560,000 characters: over the whole-reading limit, read a piece at a time.
const PARAGRAPHS = 3_000;
const NOTES = 300;
const TEXT = [
  ...Array.from({ length: PARAGRAPHS }, (_, i) => `第${i}段：${FILLER}${i % 10 === 0 ? `见注释[^n${i / 10}]。` : ""}`),
  ...Array.from({ length: NOTES }, (_, i) => `[^n${i}]: 注释${i}，出处与说明。`),
].join("\n\n");

// Where an index step left the index, in the order of its phases.
const PHASES = ["definitions", "pieces", "notes", "done"];
const after = (one, other) =>
  PHASES.indexOf(one.phase) > PHASES.indexOf(other.phase) || (one.phase === other.phase && one.next > other.next);

describe("the index of a long result on a new worker", () => {
  const suite = built_page_suite();

  it("goes on from the journal the page sent after a step missed its deadline", async () => {
    const page = await signed_in_with_results(suite, [{ id: "t-resume", result: TEXT }]);
    // Each opening of the text is heard with the journal it carries and the index steps answered
    // before it; each index step's reply with where it left the index. The third step is never
    // sent: it misses its deadline, and the page replaces the worker.
    await page.evaluate(() => {
      const heard = { opens: [], places: [], steps: 0 };
      window.__heard = heard;
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (request, ...rest) {
        if (!this.__listened) {
          this.__listened = true;
          this.addEventListener("message", ({ data }) => data?.kind === "index" && heard.places.push(data.added.at));
        }
        if (request?.kind === "open") heard.opens.push({ at: request.index?.at ?? null, after: heard.places.length });
        if (request?.kind === "index" && ++heard.steps === 3) return undefined;
        return post.call(this, request, ...rest);
      };
    });
    await go(page, "/results/t-resume");
    await page.waitForFunction(() => window.__heard.places.some((at) => at.phase === "done"));
    const { opens, places } = await page.evaluate(() => window.__heard);

    assert.equal(opens.length, 2, "the text was opened on a new worker once");
    const start = { phase: "definitions", next: 0 };
    assert.deepEqual(opens[0].at, start);
    // The new worker was given where the last answered step left the index, and went on from there.
    assert.deepEqual(opens[1].at, places[1]);
    assert.ok(after(opens[1].at, start));
    const resumed = places.slice(opens[1].after);
    assert.ok(resumed.length > 0);
    resumed.reduce((before, at) => (assert.ok(after(at, before), JSON.stringify(at)), at), opens[1].at);
    assert.deepEqual(suite.opened.errors, [], "the page ran without script errors");
  });
});
