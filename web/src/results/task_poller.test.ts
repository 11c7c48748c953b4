// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { clear_poll_failure, task_poller } from "./task_poller";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((done, fail) => {
    resolve = done;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe("task_poller", () => {
  it("keeps one read in flight and skips the ticks that fall meanwhile", async () => {
    const reads = [deferred<string>(), deferred<string>()];
    const fetch = vi.fn((_id: string) => reads[fetch.mock.calls.length - 1].promise);
    const onResult = vi.fn();
    const poller = task_poller("t1", fetch, onResult, vi.fn());
    poller.run();
    poller.run();
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch).toHaveBeenCalledWith("t1");
    reads[0].resolve("first");
    await reads[0].promise;
    await Promise.resolve();
    expect(onResult).toHaveBeenCalledWith("first");
    poller.run();
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it("drops an outcome that arrives after stop, and runs no more", async () => {
    const read = deferred<string>();
    const onResult = vi.fn();
    const onError = vi.fn();
    const fetch = vi.fn(() => read.promise);
    const poller = task_poller("t1", fetch, onResult, onError);
    poller.run();
    poller.stop();
    read.reject(new Error("gone"));
    await read.promise.catch(() => undefined);
    await Promise.resolve();
    poller.run();
    expect(onResult).not.toHaveBeenCalled();
    expect(onError).not.toHaveBeenCalled();
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("passes a failure to onError", async () => {
    const onError = vi.fn();
    const failure = new Error("offline");
    task_poller("t1", () => Promise.reject(failure), vi.fn(), onError).run();
    await vi.waitFor(() => expect(onError).toHaveBeenCalledWith(failure), { timeout: HANG_LIMIT_MS });
  });
});

describe("clear_poll_failure", () => {
  const mark = { accountId: "a1", taskId: "t1" };
  it.each([
    ["the same account and task", "a1", "t1", null],
    ["another task", "a1", "t2", mark],
    ["another account", "a2", "t1", mark],
  ])("a good read of %s gives %j", (_, account, task, expected) => {
    expect(clear_poll_failure(mark, account, task)).toEqual(expected);
  });
  it("leaves no mark as none", () => expect(clear_poll_failure(null, "a1", "t1")).toBeNull());
});
