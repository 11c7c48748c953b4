// The fake service carries whole roads as the service does: tasks move on whichever list or
// record a page polls, guided steps end in results that can be exported, a saved business profile
// is the account's profile, and the deletion terms answer.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { after, before, test } from "node:test";
import { AI_NOTICE } from "./contract.js";
import { start_fake_service } from "./server.js";
import { DEMO_ACCOUNT } from "./service_state.js";
import { STEP_MS } from "./task_progress.js";

let service;
let clock = 0;
before(async () => (service = await start_fake_service()));
after(() => service.close());

async function call(cookie, method, path, body) {
  const response = await fetch(service.origin + "/api" + path, {
    method,
    headers: { cookie, ...(body === undefined ? {} : { "Content-Type": "application/json" }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const type = response.headers.get("content-type") ?? "";
  return {
    status: response.status,
    body: type.startsWith("application/json") ? await response.json() : await response.text(),
  };
}

/** A fresh service state, the demo account signed in with AI consent given; answers its caller. */
async function member() {
  service.reset();
  service.state.now = () => clock;
  const login = await fetch(service.origin + "/api/login", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({
      phone: DEMO_ACCOUNT.phone,
      password: DEMO_ACCOUNT.password,
      deviceId: "d-1",
      platform: "windows",
    }),
  });
  const cookie = login.headers.get("set-cookie").split(";")[0];
  const consent = { requestId: randomUUID(), action: "accept", version: AI_NOTICE.version };
  assert.equal((await call(cookie, "POST", "/ai-consent", consent)).status, 200);
  return (method, path, body) => call(cookie, method, path, body);
}

const READS = {
  "GET /tasks": async (api, id) => (await api("GET", "/tasks")).body.find((task) => task.id === id),
  "GET /task": async (api, id) => (await api("GET", "/task?id=" + id)).body,
  "GET /history": async (api, id) => (await api("GET", "/history")).body.items.find((task) => task.id === id),
};

for (const [read, task_of] of Object.entries(READS)) {
  test(`a submitted task goes from queued to running to completed on ${read}`, async () => {
    const api = await member();
    const created = await api("POST", "/tasks", { idem: randomUUID(), moduleId: "P01", profileId: "p-1", input: {} });
    assert.equal(created.body.status, "queued");
    assert.equal(created.body.advance, undefined, "the scripted steps are never shown");
    const seen = [];
    for (const step of [0, 0, STEP_MS - 1, 1, STEP_MS, STEP_MS]) {
      clock += step;
      seen.push((await task_of(api, created.body.id)).status);
    }
    // Each state stays for STEP_MS from its first read, however often it is read meanwhile.
    assert.deepEqual(seen, ["queued", "queued", "queued", "running", "completed", "completed"]);
    const done = (await api("GET", "/task?id=" + created.body.id)).body;
    assert.match(done.result, /今天教你挑选适合自己的火锅锅底。/);
  });

  test(`a held task moves on only when the test takes its step, on ${read}`, async () => {
    const api = await member();
    const account = [...service.state.accounts.values()].find((entry) => entry.phone === DEMO_ACCOUNT.phone);
    account.tasks = [
      { id: "t-held", status: "queued", held: true, advance: [{ status: "running" }, { status: "completed" }] },
    ];
    const read_after = async (ms) => {
      clock += ms;
      const task = await task_of(api, "t-held");
      assert.equal("held" in task || "advance" in task, false, "how the task is scripted is never shown");
      return task.status;
    };
    assert.equal(await read_after(0), "queued");
    assert.equal(await read_after(10 * STEP_MS), "queued", "time alone does not move a held task");
    service.take_step("t-held");
    assert.deepEqual([await read_after(10 * STEP_MS), await read_after(0)], ["running", "running"]);
    service.take_step("t-held");
    assert.equal(await read_after(0), "completed");
    assert.throws(() => service.take_step("t-held"), /no step left/);
  });
}

test("a guided step's result is a completed task that exports and reads back", async () => {
  const api = await member();
  const scope = { profileId: "store-1", platformAccountId: "douyin-1" };
  const created = await api("POST", "/tasks", {
    route: "prompt-r1",
    idem: randomUUID(),
    toolId: "M02",
    mode: "single",
    ...scope,
  });
  assert.equal(created.status, 200);
  const workflow = (await api("GET", "/prompt-r1/workflow?id=" + created.body.r1.workflowId)).body;
  assert.equal(workflow.state, "completed");
  const step = workflow.steps[0];
  const task = await api("GET", "/task?id=" + step.taskId);
  assert.equal(task.body.status, "completed");
  const text = await api("GET", `/export?id=${step.taskId}&format=txt`);
  assert.deepEqual(text, { status: 200, body: step.output.bodyMarkdown });
});

test("a guided workflow's later step is a task of its own once it completes", async () => {
  const api = await member();
  const scope = { profileId: "store-1", platformAccountId: "douyin-1" };
  const created = await api("POST", "/tasks", {
    route: "prompt-r1",
    idem: randomUUID(),
    toolId: "M04-01",
    mode: "workflow",
    ...scope,
  });
  const path = "/prompt-r1/workflow?id=" + created.body.r1.workflowId;
  const chosen = (await api("GET", path)).body;
  const action = {
    idem: randomUUID(),
    id: chosen.id,
    expectedVersion: chosen.expectedVersion,
    action: "select_topic",
    topicId: "t-1",
  };
  assert.equal((await api("POST", "/prompt-r1/workflow/action", action)).status, 200);
  const copy = (await api("GET", path)).body.steps.find((step) => step.stepKey === "copy");
  assert.equal(copy.status, "completed");
  assert.equal((await api("GET", `/export?id=${copy.taskId}&format=docx`)).status, 200);
});

test("a saved business profile is the account's profile in GET /me", async () => {
  const api = await member();
  const current = (await api("GET", "/business-profile")).body;
  const profile = {
    industry: "花店",
    city: "杭州市",
    priceRange: "100元",
    targetAudience: "上班族",
    primaryServices: "花束",
  };
  const saved = await api("POST", "/business-profile", {
    requestId: randomUUID(),
    expectedVersion: current.version,
    profile,
    platforms: ["douyin"],
  });
  assert.equal(saved.status, 200);
  const [first] = (await api("GET", "/me")).body.profiles;
  assert.equal(first.id, saved.body.profileId);
  assert.deepEqual(
    { industry: first.data.industry, city: first.data.city, priceRange: first.data.priceRange },
    {
      industry: "花店",
      city: "杭州市",
      priceRange: "100元",
    },
  );
});

test("the deletion terms answer for a signed-in account", async () => {
  const api = await member();
  const terms = await api("GET", "/account/lifecycle");
  assert.equal(terms.status, 200);
  assert.equal(terms.body.state, "active");
  assert.equal(terms.body.canDelete, true);
  assert.equal(terms.body.totalDeletionDays, terms.body.onlineDeletionDays + terms.body.backupAfterOnlineDays);
});
