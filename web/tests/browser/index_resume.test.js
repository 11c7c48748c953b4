// A result over the whole-reading limit, with notes, in the built page in Chromium against the fake
// service: when a step of its index misses its deadline, the page replaces the worker and opens the
// text on the new one with what the index found so far, and the index goes on from there to its end;
// a step that stops after telling what it finished is taken up at the piece or note it was on.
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

  it("takes up a step cut off midway at the piece or note it was on, alone", async () => {
    const page = await signed_in_with_results(suite, [{ id: "t-midway", result: TEXT }]);
    // The first time a worker tells what a step finished, it is heard, and nothing more of that
    // worker reaches the page: as a worker stuck on the next piece or note. Each opening is heard with
    // the journal it carries, each index request with its pace, each index reply with its place.
    await page.evaluate(() => {
      const heard = { cut: null, opens: [], paces: [], places: [] };
      window.__heard = heard;
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (request, ...rest) {
        if (!this.__listened) {
          this.__listened = true;
          const deliver = this.onmessage;
          let stuck = false;
          this.onmessage = (event) => {
            const { data } = event;
            if (stuck) return;
            if (data?.kind === "indexed" && heard.cut === null) {
              heard.cut = data.added.at;
              stuck = true;
            }
            if (data?.kind === "index") heard.places.push(data.added.at);
            deliver.call(this, event);
          };
        }
        if (request?.kind === "open") heard.opens.push(request.index?.at ?? null);
        if (request?.kind === "index") heard.paces.push({ pace: request.pace, after_cut: heard.cut !== null });
        return post.call(this, request, ...rest);
      };
    });
    await go(page, "/results/t-midway");
    await page.waitForFunction(() => window.__heard.places.some((at) => at.phase === "done"));
    const { cut, opens, paces } = await page.evaluate(() => window.__heard);

    assert.ok(cut, "a step told what it finished before it ended");
    assert.equal(opens.length, 2, "the text was opened on a new worker once");
    // The new worker went on from the piece or note the step was on, taking it alone first.
    assert.deepEqual(opens[1], cut);
    assert.equal(paces.find((step) => step.after_cut)?.pace, "one");
    assert.deepEqual(suite.opened.errors, [], "the page ran without script errors");
  });
});
