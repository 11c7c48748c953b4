// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { RequestError } from "../native/request_error";
import { ConsentStore } from "./consent_store";

const ACCEPTED = { state: "accepted", acceptedVersion: "v3", notice: { version: "v3" } };
const WITHDRAWN = { state: "withdrawn", notice: { version: "v3" } };

type Pending = { path: string; body: unknown; resolve: (value: unknown) => void; reject: (error: unknown) => void };

// A service whose replies the test hands out one by one.
function held_service() {
  const pending: Pending[] = [];
  const request = vi.fn(
    (path: string, body?: unknown) => new Promise((resolve, reject) => pending.push({ path, body, resolve, reject })),
  );
  return { request, pending };
}

function store_for(account = { id: "a1" }) {
  const changes: unknown[] = [];
  const store = ConsentStore(
    () => account.id,
    (record) => changes.push(record),
  );
  return { store, changes, account };
}

const unknown_outcome = () => new RequestError("超时", { retryable: false, outcomeUnknown: true });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("ConsentStore", () => {
  it("caches the consent record that a read returns and passes other paths through", async () => {
    const { store, changes } = store_for();
    const service = held_service();
    const request = store.wrap(service.request);
    const read = request("/ai-consent");
    const other = request("/tasks", { x: 1 });
    service.pending[0].resolve(ACCEPTED);
    service.pending[1].resolve({ id: "t1" });
    await expect(read).resolves.toEqual(ACCEPTED);
    await expect(other).resolves.toEqual({ id: "t1" });
    expect(store.read()).toEqual(ACCEPTED);
    expect(changes).toEqual([ACCEPTED]);
  });

  it("pauses from the start of a withdrawal and stays paused when its outcome is unknown", async () => {
    const { store } = store_for();
    const service = held_service();
    const request = store.wrap(service.request);
    request("/ai-consent");
    service.pending[0].resolve(ACCEPTED);
    await settle();

    const withdrawal = request("/ai-consent", { action: "withdraw" });
    expect(store.isPaused()).toBe(true);
    expect(store.read()).toBeUndefined();
    service.pending[1].reject(unknown_outcome());
    await expect(withdrawal).rejects.toMatchObject({ outcomeUnknown: true });
    expect(store.isPaused()).toBe(true);
    expect(store.read()).toBeUndefined();

    await expect(request("/ai-consent", { action: "accept" })).rejects.toMatchObject({
      message: "原 AI 同意变更尚未确认，请先重新读取状态，不要重复提交。",
      outcomeUnknown: true,
      retryable: false,
    });
    expect(service.pending).toHaveLength(2);

    const reread = request("/ai-consent");
    service.pending[2].resolve(WITHDRAWN);
    await reread;
    expect(store.isPaused()).toBe(false);
    expect(store.read()).toEqual(WITHDRAWN);
  });

  it("restores the earlier record when a withdrawal is refused with a definite answer", async () => {
    const { store, changes } = store_for();
    const service = held_service();
    const request = store.wrap(service.request);
    request("/ai-consent");
    service.pending[0].resolve(ACCEPTED);
    await settle();
    const withdrawal = request("/ai-consent", { action: "withdraw" });
    service.pending[1].reject(new RequestError("稍后再试", { status: 409, retryable: false, outcomeUnknown: false }));
    await expect(withdrawal).rejects.toMatchObject({ status: 409 });
    expect(store.isPaused()).toBe(false);
    expect(store.read()).toEqual(ACCEPTED);
    expect(changes).toEqual([ACCEPTED, undefined, ACCEPTED]);
  });

  it("does not cache a read that completes while a withdrawal is pending", async () => {
    const { store } = store_for();
    const service = held_service();
    const request = store.wrap(service.request);
    const withdrawal = request("/ai-consent", { action: "withdraw" });
    const read = request("/ai-consent");
    service.pending[1].resolve(ACCEPTED);
    await expect(read).resolves.toEqual(ACCEPTED);
    expect(store.isPaused()).toBe(true);
    service.pending[0].resolve(WITHDRAWN);
    await withdrawal;
    expect(store.read()).toEqual(WITHDRAWN);
    expect(store.isPaused()).toBe(false);
  });

  it("forgets everything for another account and ignores a late reply of the earlier one", async () => {
    const { store, account } = store_for();
    const service = held_service();
    const request = store.wrap(service.request);
    const late = request("/ai-consent");
    account.id = "a2";
    service.pending[0].resolve(ACCEPTED);
    await late;
    expect(store.read()).toBeUndefined();
  });

  it("invalidate reports nothing and makes a reply in flight stale", async () => {
    const { store, changes } = store_for();
    const service = held_service();
    const request = store.wrap(service.request);
    const read = request("/ai-consent");
    store.invalidate();
    service.pending[0].resolve(ACCEPTED);
    await read;
    expect(store.read()).toBeUndefined();
    expect(changes).toEqual([undefined]);
  });
});
