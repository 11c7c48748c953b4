// One direct-tool submission in the real application: the member signs in, opens a tool, fills
// its form (the draft is saved through the native gateway), submits it, and the service receives
// exactly one task with its key, sent by the gateway with the service's own origin.

import assert from "node:assert/strict";
import { test } from "node:test";
import { account_by_phone, DEMO_ACCOUNT, update_account } from "../service/service_state.js";
import { withApp } from "./support/app.js";
import { startSecretService } from "./support/keyring.js";
import { press, type, waitForElement, waitForHeading, waitForXpath } from "./support/page.js";
import { received, serviceOrigin, startService } from "./support/service.js";
import { signInHeading } from "./support/sign_in_page.js";
import { SCRIPT_TOOL, shopProfile } from "./support/member_fixtures.js";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

test("a direct-tool task is submitted once through the native gateway", async () => {
  const service = await startService();
  const secrets = await startSecretService();
  const account = account_by_phone(service.state, DEMO_ACCOUNT.phone);
  update_account(service.state, DEMO_ACCOUNT.phone, {
    consent: { state: "accepted", acceptedVersion: "2024-11" },
    expires: Date.now() + 30 * 86_400_000,
    me: {
      modules: [SCRIPT_TOOL],
      profiles: [shopProfile(account.id)],
    },
  });
  try {
    const { exitCode } = await withApp(
      async (app) => {
        await app.waitForPage();
        await waitForHeading(app, signInHeading);
        await type(app, 'input[name="phone"]', DEMO_ACCOUNT.phone);
        await type(app, 'input[name="password"]', DEMO_ACCOUNT.password);
        await press(app, "登录");
        await waitForElement(app, ".app-shell");

        await app.execute(() => {
          history.pushState(null, "", "/tools/P08");
          dispatchEvent(new PopStateEvent("popstate"));
        });
        await waitForHeading(app, SCRIPT_TOOL.name);
        await waitForXpath(app, "//p[contains(@class,'draft-status') and contains(.,'填写后自动保存')]");
        await type(app, 'textarea[name="topic"]', "母亲节花束预订");
        await waitForXpath(app, "//p[contains(@class,'draft-status') and contains(.,'草稿已保存')]");
        await press(app, "提交演练任务");
        await waitForXpath(app, "//h2[normalize-space(.)='排队中']");
      },
      { env: secrets.env },
    );
    assert.equal(exitCode, 0);

    const drafts = received(service, "POST", "/api/tool-draft");
    assert.ok(drafts.length >= 1);
    assert.deepEqual(drafts.at(-1).body.input, { topic: "母亲节花束预订" });

    const submissions = received(service, "POST", "/api/tasks");
    assert.equal(submissions.length, 1);
    const [submission] = submissions;
    assert.equal(submission.status, 200);
    assert.equal(submission.headers.origin, serviceOrigin);
    assert.match(submission.body.idem, UUID);
    assert.deepEqual(submission.body.input, { topic: "母亲节花束预订" });
    assert.equal(submission.body.profileId, `profile-${account.id}`);
    assert.equal(account.tasks.length, 1);
    assert.equal(account.tasks[0].idem, submission.body.idem);
  } finally {
    secrets.stop();
    await service.close();
  }
});
