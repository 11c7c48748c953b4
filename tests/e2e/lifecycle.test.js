// The local clean-up in the real application: browsing data that the page wrote is gone once the
// clean-up has run, on both roads that end an account's stay on this machine (the service ends the
// session; the user deletes the account).

import assert from "node:assert/strict";
import { test } from "node:test";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { loginTarget, storedTargets } from "./support/keyring.js";
import { waitForElement, waitForHeading } from "./support/page.js";
import { received, serviceOrigin, waitForAnswered } from "./support/service.js";
import { onSignInPage } from "./support/sign_in_page.js";

const marker = "corvala-e2e-marker";

/** Calls a command and answers its reply with the body read as JSON. */
async function command(app, name, args = {}) {
  const answer = await app.invoke(name, args);
  assert.ok(answer.ok, `${name}: ${answer.error}`);
  const text = Buffer.from(answer.ok.bytes).toString("utf8");
  return { status: answer.ok.status, body: text === "" ? undefined : JSON.parse(text) };
}

const signIn = (app) =>
  command(app, "native_request", {
    path: "/api/login",
    method: "POST",
    body: { phone: DEMO_ACCOUNT.phone, password: DEMO_ACCOUNT.password },
  });

const writeMarker = (app, value) => app.execute((key, value) => localStorage.setItem(key, value), marker, value);
const readMarker = (app) => app.execute((key) => localStorage.getItem(key), marker);

test("the local clean-up clears the page's browsing data after a lost session and after a confirmed deletion", async () => {
  await onSignInPage(async ({ app, service, secrets }) => {
    // The signed-out start-up query has run its own clean-up; nothing of it is still to come.
    await waitForAnswered(service, (request) => request.pathname === "/api/status");
    const target = loginTarget(serviceOrigin, secrets.deviceId());

    // Signed in, the page's data survives ordinary requests.
    assert.equal((await signIn(app)).status, 200);
    await writeMarker(app, "session");
    assert.equal((await command(app, "native_request", { path: "/api/me", method: "GET" })).status, 200);
    assert.equal(await readMarker(app), "session");

    // The service ends the session: the next request is answered 401 and the clean-up has run.
    service.state.sessions.clear();
    const lost = await command(app, "native_request", { path: "/api/me", method: "GET" });
    assert.equal(lost.status, 401);
    assert.equal(await readMarker(app), null);
    assert.ok(!(await storedTargets(secrets.busAddress)).includes(target), "the login state is gone");
    const afterSession = await command(app, "native_lifecycle_state");
    assert.equal(afterSession.body.cleanupPending, false);
    assert.equal(afterSession.body.deletionPending, false);

    // Signed in again, the user deletes the account; the service confirms it.
    assert.equal((await signIn(app)).status, 200);
    await writeMarker(app, "deletion");
    const deleted = await command(app, "native_request_deletion", {
      currentPassword: DEMO_ACCOUNT.password,
      confirmed: true,
    });
    assert.equal(deleted.status, 200);
    assert.equal(deleted.body.state, "accepted");
    assert.equal(await readMarker(app), null);
    assert.ok(!(await storedTargets(secrets.busAddress)).includes(target), "the login state is gone");
    const [request] = received(service, "POST", "/api/account/deletion");
    assert.deepEqual(Object.keys(request.body), ["confirmed", "currentPassword", "receiptToken", "requestId"]);
    assert.equal(request.body.requestId, deleted.body.requestId);
    const afterDeletion = await command(app, "native_lifecycle_state");
    assert.equal(afterDeletion.body.cleanupPending, false);
    assert.equal(afterDeletion.body.deletionPending, true);

    // The status query asks with the receipt alone and runs the clean-up again.
    await writeMarker(app, "status");
    const status = await command(app, "native_deletion_status");
    assert.equal(status.status, 200);
    assert.deepEqual(status.body, deleted.body);
    assert.equal(await readMarker(app), null);
    const [query] = received(service, "POST", "/api/account/deletion/status");
    assert.deepEqual(query.body, { receiptToken: request.body.receiptToken });
    assert.equal(query.headers.cookie, undefined);

    // Opened again, the page finds the deletion in the lifecycle state and shows its receipt.
    await app.call(app.driver.navigate().refresh(), "reloading the page");
    await app.waitForPage();
    await waitForHeading(app, "注销处理状态");
    assert.equal(await waitForElement(app, ".deletion-status h2"), "注销申请已受理，账号访问已停止");
    assert.equal(await readMarker(app), null);
  });
});
