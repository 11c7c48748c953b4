// What the tests wait on: the service says when requests have reached it and when they have been
// answered, and holds a scripted reply until the test lets it go.
import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { start_fake_service } from "./server.js";

describe("waiting on the fake service", () => {
  let service;
  before(async () => (service = await start_fake_service()));
  after(() => service.close());
  beforeEach(() => service.reset());

  const status = () => fetch(service.origin + "/api/status");

  it("resolves once the requests have reached it, then once they have been answered", async () => {
    let release;
    service.script({ method: "GET", path: "/api/status", until: new Promise((resolve) => (release = resolve)) });
    const reached = service.received("GET", "/api/status", { count: 2 });
    const answered = service.received("GET", "/api/status", { count: 2, answered: true });
    let answered_yet = false;
    answered.then(() => (answered_yet = true));

    const replies = [status(), status()];
    const requests = await reached;
    assert.equal(requests.length, 2);
    // One reply is held: only the other one has been answered.
    await service.wait_for_request((request) => request.status !== undefined);
    assert.equal(answered_yet, false);

    release();
    const done = await answered;
    assert.deepEqual(
      done.map((request) => request.status),
      [200, 200],
    );
    assert.deepEqual(
      (await Promise.all(replies)).map((reply) => reply.status),
      [200, 200],
    );
  });

  it("gives at once what has already reached it", async () => {
    await (await status()).text();
    const [request] = await service.received("GET", "/api/status", { answered: true });
    assert.equal(request.status, 200);
  });

  it("ends a wait still open when the service is reset or closed, also one nobody awaits", async () => {
    const waiting = service.received("POST", "/api/login");
    service.received("POST", "/api/register");
    service.reset();
    await assert.rejects(
      waiting,
      /^Error: fewer than 1 POST \/api\/login reaching the fake service: the fake service was reset$/,
    );
    assert.equal(service.listeners.size, 0, "nothing listens for the requests any more");

    const other = await start_fake_service();
    const closing = other.wait_for_request(() => false);
    await other.close();
    await assert.rejects(closing, /^Error: no matching request reached the fake service: the fake service was closed$/);
  });

  it("gives up after its time limit", async () => {
    await assert.rejects(
      service.received("POST", "/api/login", { timeout_ms: 10 }),
      /fewer than 1 POST \/api\/login reaching the fake service/,
    );
  });
});
