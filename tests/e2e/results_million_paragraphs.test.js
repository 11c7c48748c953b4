// A member opens, in the real application, a result of a million one-character paragraphs (3 M
// characters): the reader cuts such a text into pieces in one walk of its two million lines, and its
// beginning is drawn as paragraphs without waiting for the cut, then stays in place as the text's
// pieces are drawn. The reader's reply with the cut is held back from the page until the beginning
// is drawn, so the walk waits on what the member sees, never on a time.

import assert from "node:assert/strict";
import { test } from "node:test";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForXpath } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const LETTERS = [..."abcdefghijklmnopqrstuvwxyz"];
const PARAGRAPHS = 1_000_000;
const TASK = scriptTask({
  id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e81",
  input: { topic: "段落" },
  result: Array.from({ length: PARAGRAPHS }, (_, at) => LETTERS[at % LETTERS.length]).join("\n\n"),
});

// In the page: each reader's reply with a text's cut is held back until a paragraph of the result is
// drawn, so that the result's paragraphs are drawn without it or not at all.
function holdCutsUntilDrawn() {
  const drawn = () => document.querySelector(".cv-result-body .markdown p") !== null;
  const waiting = [];
  const release = new MutationObserver(() => {
    if (!drawn()) return;
    release.disconnect();
    for (const [handler, worker, event] of waiting.splice(0)) handler.call(worker, event);
  });
  release.observe(document.body, { childList: true, subtree: true });
  const wrapped = new WeakSet();
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (...message) {
    if (!wrapped.has(this) && this.onmessage) {
      wrapped.add(this);
      const handler = this.onmessage;
      this.onmessage = function (event) {
        if (event.data?.kind !== "open" || drawn()) return handler.call(this, event);
        waiting.push([handler, this, event]);
      };
    }
    return post.apply(this, message);
  };
}

// In the page: the result's first paragraphs as drawn, and whether the first is on screen.
function beginning(count) {
  const body = document.querySelector(".cv-result-body .markdown");
  const paragraphs = [...body.querySelectorAll("p")].slice(0, count);
  const box = paragraphs[0]?.getBoundingClientRect();
  return {
    texts: paragraphs.map((paragraph) => paragraph.textContent),
    on_screen: box !== undefined && box.height > 0 && box.top >= 0 && box.bottom <= innerHeight,
  };
}

test("the beginning of a result of a million one-character paragraphs is drawn as its paragraphs", async () => {
  await walkRoad(
    async ({ app }) => {
      await app.execute(holdCutsUntilDrawn);
      await openRoute(app, `/results/${TASK.id}`);
      // The text's first paragraph, drawn as one.
      await waitForXpath(app, `//*[contains(@class, "cv-result-body")]//p[.="a"]`);
      assert.deepEqual(await app.execute(beginning, LETTERS.length), { texts: LETTERS, on_screen: true });
      // Once its pieces are drawn, the beginning is the same, where it was.
      await waitForXpath(
        app,
        `//*[contains(@class, "cv-result-body")]//*[contains(@class, "markdown") and not(@aria-busy)]`,
      );
      assert.deepEqual(await app.execute(beginning, LETTERS.length), { texts: LETTERS, on_screen: true });
    },
    {
      prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [TASK]),
    },
  );
});
