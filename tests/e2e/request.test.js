// The request command from the real page to the fake service over TLS: whatever the service answers
// to the status query reaches the page with its status, content type and body bytes unchanged.

import assert from "node:assert/strict";
import { test } from "node:test";
import { routes } from "../service/contract.js";
import { received, serviceOrigin, waitForAnswered } from "./support/service.js";
import { onSignInPage } from "./support/sign_in_page.js";

const isStatusQuery = (request) => request.method === "GET" && request.pathname === "/api/status";

// Each case: the reply the service is scripted to send (none: its own status reply), and what that
// puts on the wire.
const signedOutStatus = routes["GET /api/status"]({ session: undefined }).body;
const cases = [
  {
    name: "the service's own status reply",
    expected: { status: 200, contentType: "application/json", body: Buffer.from(JSON.stringify(signedOutStatus)) },
  },
  {
    name: "JSON text as the service spaced it, with a parameter in the content type",
    script: {
      status: 200,
      headers: { "Content-Type": "application/json; charset=UTF-8" },
      body: '{ "authenticated" : true,\n  "note": "状态\\u00e9 é" }\n',
    },
    expected: {
      status: 200,
      contentType: "application/json; charset=UTF-8",
      body: Buffer.from('{ "authenticated" : true,\n  "note": "状态\\u00e9 é" }\n'),
    },
  },
  {
    name: "a plain-text error",
    script: { status: 503, headers: { "Content-Type": "text/plain; charset=utf-8" }, body: "服务维护中\r\n 稍后再试 " },
    expected: { status: 503, contentType: "text/plain; charset=utf-8", body: Buffer.from("服务维护中\r\n 稍后再试 ") },
  },
  {
    name: "bytes that are not text",
    script: {
      status: 202,
      headers: { "Content-Type": "application/octet-stream" },
      body: Buffer.from([0xff, 0x00, 0x7f, 0x80, 0xc3, 0x28]),
    },
    expected: {
      status: 202,
      contentType: "application/octet-stream",
      body: Buffer.from([0xff, 0x00, 0x7f, 0x80, 0xc3, 0x28]),
    },
  },
  {
    name: "a 401, which also ends the session on this machine",
    script: { status: 401, body: { error: "登录已失效，请重新登录。", code: "SESSION_EXPIRED" } },
    expected: {
      status: 401,
      contentType: "application/json",
      body: Buffer.from('{"error":"登录已失效，请重新登录。","code":"SESSION_EXPIRED"}'),
    },
  },
];

test("the page's status query receives the service's status, content type and body unchanged", async () => {
  await onSignInPage(async ({ app, service }) => {
    // The page's own start-up query is done, so each scripted reply goes to the query below.
    await waitForAnswered(service, isStatusQuery);

    for (const { name, script, expected } of cases) {
      const sentBefore = received(service, "GET", "/api/status").length;
      if (script) service.script({ method: "GET", path: "/api/status", ...script });
      const answer = await app.invoke("native_request", { path: "/api/status", method: "GET" });
      assert.ok(answer.ok, `${name}: ${answer.error}`);
      assert.deepEqual(
        { status: answer.ok.status, contentType: answer.ok.contentType, body: Buffer.from(answer.ok.bytes) },
        expected,
        name,
      );

      const sent = received(service, "GET", "/api/status").slice(sentBefore);
      assert.equal(sent.length, 1, `${name}: one request reached the service`);
      assert.equal(sent[0].status, expected.status, name);
      assert.equal(sent[0].path, "/api/status");
      assert.equal(sent[0].headers.origin, serviceOrigin);
      assert.equal(sent[0].body, undefined, `${name}: no body`);
    }

    // The page sees the answer's members in the order the command wrote them.
    const members = await app.executeAsync((done) =>
      window.__CORVALA__.core.invoke("native_request", { path: "/api/status", method: "GET" }).then(
        (answer) => done(Object.keys(answer)),
        (failure) => done(failure.message),
      ),
    );
    assert.deepEqual(members, ["status", "contentType", "bytes"]);
  });
});
