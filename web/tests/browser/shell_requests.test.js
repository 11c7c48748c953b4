// The shell's layered request function in Chromium against the fake suite.service. No screen submits a
// generation task yet and the signed-in shell hands its request functions only to the views it
// mounts, so the harness page layers them with the shell's own factory over the same client.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import { DEMO, harness_suite } from "./support.js";

describe("the shell's request function against the fake service", () => {
  const suite = harness_suite();

  it("a task without current AI consent is stopped before it is sent; with consent it goes out", async () => {
    const { page, context, errors } = await suite.open();
    const shell = (path, body) =>
      page.evaluate(([p, b]) => window.corvala_harness.shell.request(p, b ?? undefined), [path, body]);
    const reactions = () => page.evaluate(() => window.corvala_harness.shell.reactions());
    const task_posts = () => suite.service.requests.filter((r) => r.method === "POST" && r.pathname === "/api/tasks");

    const device = (await page.evaluate(() => window.corvala_harness.login_device())).value;
    assert.equal((await shell("/login", { ...DEMO, ...device })).error, undefined);
    const me = (await shell("/me")).value;
    await page.evaluate((id) => window.corvala_harness.shell.use_account(id), me.account.id);
    assert.equal((await shell("/ai-consent")).value.state, "required");

    const task = {
      moduleId: "P01",
      expectedPoints: 1,
      profileId: "",
      input: { topic: "春季新品" },
      idem: randomUUID(),
    };
    const { error } = await shell("/tasks", task);
    assert.deepEqual(
      { message: error.message, code: error.code, retryable: error.retryable, outcomeUnknown: error.outcomeUnknown },
      {
        message: "请先阅读并明确同意当前 AI 使用说明；已有资料与成果仍可查看和导出。",
        code: "AI_CONSENT_REQUIRED",
        retryable: false,
        outcomeUnknown: false,
      },
    );
    assert.deepEqual(await reactions(), ["consent-needed"]);
    assert.deepEqual(task_posts(), [], "the refused task never reached the service");

    // Accepting the current notice through the same function lets the next task out.
    const accepted = await shell("/ai-consent", { action: "accept", version: "2024-11", requestId: randomUUID() });
    assert.equal(accepted.value.state, "accepted");
    const { value: created } = await shell("/tasks", task);
    assert.equal(created.status, "queued");
    assert.deepEqual(
      task_posts().map((r) => r.body),
      [task],
    );

    // Consent withdrawn on another device: the service refuses, and the shell reacts the same way.
    suite.service.state.accounts.get(me.account.id).consent = { state: "withdrawn" };
    const refused = await shell("/tasks", { ...task, idem: randomUUID() });
    assert.equal(refused.error.code, "AI_CONSENT_REQUIRED");
    assert.equal(refused.error.status, 403);
    assert.deepEqual(await reactions(), ["consent-needed", "consent-needed"]);
    assert.equal(task_posts().length, 2);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
