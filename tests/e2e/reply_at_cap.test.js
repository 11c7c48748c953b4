// A task list of exactly the most the core reads of one reply (8 MiB), changed at every read and polled
// every 2.5 s on a machine too slow to read one before the next poll: the service holds its answers
// here, so the polls come while the first read is on its way. They wait for that read instead of stacking up reads of
// their own, whose replies, all kept in the core at once, would leave no room for the history view's
// read (eight fill it). Once the service answers, the list is delivered and the view shows no failure.
// One byte more is refused as ever, and the view says the connection broke off.

import assert from "node:assert/strict";
import { test } from "node:test";
import { openRoute, waitForXpath, xpathText } from "./support/page.js";
import { walkRoad } from "./support/road.js";
import { received } from "./support/service.js";

const TASKS = "/api/tasks";
const REPLY_CAP = 8 << 20;
// Poll cycles watched while the service holds the list: more than the core keeps replies of 8 MiB.
const HELD_CYCLES = 10;
const LONG_WAIT = 180_000;

/** A list of one running task whose result fills the reply to `size` bytes; `read` tells each apart. */
function taskList(size, read) {
  const head =
    '[{"id":"5b0e7c1a-9d2f-4e3b-8a6c-1f4d2e7b9c30","module_id":"T01","kind":"tool","status":"running",' +
    `"created":${1700000000000 + read},"input":{},"result":"`;
  const tail = '"}]';
  return head + "x".repeat(size - head.length - tail.length) + tail;
}

// Each read of the list finds it changed, so the page reads every reply whole.
const scriptList = (service, size, reads, until) => {
  for (let read = 0; read < reads; read++) {
    service.script({
      method: "GET",
      path: TASKS,
      status: 200,
      headers: { "Content-Type": "application/json" },
      body: taskList(size, read),
      until,
    });
  }
};

/** Waits until the service has heard `count` more account reads, one per poll cycle of the shell. */
async function pollCycles(service, count) {
  const heard = received(service, "GET", "/api/me").length;
  await service.received("GET", "/api/me", { count: heard + count });
}

const viewFailure = (text) => `//*[@role="alert"]/span[normalize-space(.)=${xpathText(text)}]`;
const anyViewFailure = `//*[@role="alert"]/span[starts-with(normalize-space(.),"页面加载失败：")]`;
const historyShown = `//*[@aria-live="polite" and starts-with(normalize-space(.),"共 ")]`;

const findsNone = (app, xpath) =>
  app.execute((xpath) => document.evaluate(xpath, document, null, 9, null).singleNodeValue === null, xpath);

test("a task list of exactly the reply cap, polled while its read is on its way, is read once and delivered", async () => {
  await walkRoad(async ({ app, service }) => {
    let answer;
    scriptList(service, REPLY_CAP, HELD_CYCLES + 4, new Promise((resolve) => (answer = resolve)));
    const before = received(service, "GET", TASKS).length;
    await pollCycles(service, HELD_CYCLES);
    // The history view's own read of the list comes while the polls' is held too.
    await openRoute(app, "/results");
    await pollCycles(service, 1);
    assert.equal(received(service, "GET", TASKS).length, before + 1, "one read of the list is on its way");

    answer();
    await waitForXpath(app, historyShown, LONG_WAIT);
    // Delivered: the polls read the list anew, each read answered whole.
    await service.received("GET", TASKS, { count: before + 3, answered: true });
    assert.ok(await findsNone(app, anyViewFailure), "the history view shows no failure");
  });
});

test("a task list one byte over the reply cap is refused as before", async () => {
  await walkRoad(async ({ app, service }) => {
    scriptList(service, REPLY_CAP + 1, 20);
    await openRoute(app, "/results");
    await waitForXpath(app, viewFailure("页面加载失败：连接暂时中断，请检查网络后重试。"), LONG_WAIT);
  });
});
