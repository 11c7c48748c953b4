import { afterEach, describe, expect, it, vi } from "vitest";
import { ACCOUNT_CLEARED_EVENT, SESSION_CLEARED_EVENT } from "./local_data";
import { native_fetch_adapter, SESSION_UNVERIFIED_EVENT } from "./native_fetch_adapter";
import { RequestClient } from "./request_client";
import type { RequestError } from "./request_error";
import { install_fake_native_host, native_json } from "./testing/fake_native_host";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

let host: ReturnType<typeof install_fake_native_host> | undefined;
const journal: string[] = [];
const listeners: [string, () => void][] = [];

function record_event(name: string) {
  const listener = () => journal.push(`${name} (storage ${localStorage.length ? "full" : "empty"})`);
  window.addEventListener(name, listener);
  listeners.push([name, listener]);
}

function native_client(answer: (args: Record<string, unknown>) => unknown) {
  host = install_fake_native_host({ native_request: answer });
  for (const name of [ACCOUNT_CLEARED_EVENT, SESSION_CLEARED_EVENT, SESSION_UNVERIFIED_EVENT]) record_event(name);
  const fetchImpl = native_fetch_adapter();
  expect(fetchImpl).toBeDefined();
  return RequestClient({ fetchImpl, onSessionExpired: () => journal.push("session-expired") });
}

// What the caller sees, noted together with the state of the storage at that moment.
async function outcome(call: Promise<unknown>): Promise<unknown> {
  try {
    const value = await call;
    journal.push(`resolved (storage ${localStorage.length ? "full" : "empty"})`);
    return value;
  } catch (error) {
    journal.push(`rejected (storage ${localStorage.length ? "full" : "empty"})`);
    return error;
  }
}

function failing_clear() {
  const original = Storage.prototype.clear;
  Storage.prototype.clear = () => {
    throw new Error("locked");
  };
  return () => {
    Storage.prototype.clear = original;
  };
}

afterEach(() => {
  host?.remove();
  host = undefined;
  for (const [name, listener] of listeners.splice(0)) window.removeEventListener(name, listener);
  journal.length = 0;
  localStorage.clear();
  sessionStorage.clear();
  vi.unstubAllGlobals();
});

describe("native_fetch_adapter", () => {
  it("is absent in browser mode", () => {
    expect(native_fetch_adapter()).toBeUndefined();
  });

  it("carries a call as native_request and hands the reply back unchanged", async () => {
    const request = native_client(() => native_json(200, { authenticated: true }));
    await expect(request("/status")).resolves.toEqual({ authenticated: true });
    await expect(request("/login", { phone: "13800000000" })).resolves.toEqual({ authenticated: true });
    expect(host!.calls.map((call) => call.args)).toEqual([
      { path: "/api/status", method: "GET" },
      { path: "/api/login", method: "POST", body: { phone: "13800000000" } },
    ]);
  });

  it.each([
    [
      "a 401",
      "/me",
      native_json(401, { error: "请先登录" }),
      [`${SESSION_CLEARED_EVENT} (storage full)`, "session-expired", "rejected (storage empty)"],
    ],
    [
      "a signed-out status",
      "/status",
      native_json(200, { authenticated: false }),
      [`${SESSION_CLEARED_EVENT} (storage full)`, "resolved (storage empty)"],
    ],
    [
      "a 503 with ACCOUNT_DELETED",
      "/tasks",
      native_json(503, { error: "账号已注销", code: "ACCOUNT_DELETED" }),
      [`${ACCOUNT_CLEARED_EVENT} (storage full)`, "rejected (storage empty)"],
    ],
    [
      "a 403 with deletionConfirmed",
      "/tasks",
      native_json(403, { error: "账号已注销", deletionConfirmed: true }),
      [`${ACCOUNT_CLEARED_EVENT} (storage full)`, "rejected (storage empty)"],
    ],
    [
      "a 409 with ACCOUNT_DELETED",
      "/tasks",
      native_json(409, { error: "x", code: "ACCOUNT_DELETED" }),
      ["rejected (storage full)"],
    ],
    ["a signed-in status", "/status", native_json(200, { authenticated: true }), ["resolved (storage full)"]],
  ])("after %s clears the storage before the caller sees the reply", async (_case, path, reply, expected) => {
    const request = native_client(() => reply);
    localStorage.setItem("draft", "x");
    await outcome(request(path));
    expect(journal).toEqual(expected);
  });

  it("replaces a signed-out status by a 401 when the storage cannot be cleared", async () => {
    const request = native_client(() => native_json(200, { authenticated: false }));
    const restore = failing_clear();
    const failure = (await outcome(request("/status"))) as RequestError;
    restore();
    expect(failure).toMatchObject({
      status: 401,
      code: "LOCAL_CACHE_CLEANUP_PENDING",
      message: "登录状态已失效，本机业务缓存清理待重试。",
    });
  });

  it("replaces an account-gone reply by a 403 when the storage cannot be cleared", async () => {
    const request = native_client(() => native_json(503, { error: "账号已注销", code: "ACCOUNT_DELETED" }));
    const restore = failing_clear();
    const failure = (await outcome(request("/tasks"))) as RequestError;
    restore();
    expect(failure).toMatchObject({
      status: 403,
      code: "ACCOUNT_DELETED",
      message: "注销已确认，账号访问已停止；本机缓存清理尚未完成，请重试查询状态。",
    });
  });

  it("counts a cache that cannot be deleted as a failed clean-up", async () => {
    vi.stubGlobal("caches", {
      keys: async () => ["pages", "images"],
      delete: async (name: string) => {
        if (name === "images") throw new Error("busy");
        return true;
      },
    });
    const request = native_client(() => native_json(403, { error: "x", code: "ACCOUNT_DELETION_PENDING" }));
    const failure = (await outcome(request("/tasks"))) as RequestError;
    expect(failure).toMatchObject({ status: 403, code: "ACCOUNT_DELETED" });
  });

  it.each([
    ["/status?fresh=1", "连接暂时中断，请检查网络后重试。", undefined, [SESSION_UNVERIFIED_EVENT]],
    ["/me", "连接暂时中断，请检查网络后重试。", undefined, []],
    ["/login", "安装版未能完成登录或安全保存登录状态，请检查网络并重试。", 503, []],
    ["/logout", "未能完成退出或清除登录状态，请重试退出。", 503, []],
  ])("a failed native_request for %s", async (path, text, status, events) => {
    const request = native_client(() => {
      throw "连接暂时中断或等待超时，请核对操作结果后再试";
    });
    const body = path.startsWith("/log") ? {} : undefined;
    const failure = (await outcome(request(path, body))) as RequestError;
    expect(failure).toMatchObject({ message: text, status });
    expect(journal.filter((entry) => entry.startsWith("selvane")).map((entry) => entry.split(" ")[0])).toEqual(events);
  });

  it("takes a failure the host carries as an Error for its text", async () => {
    const request = native_client(() => {
      throw new Error("连接暂时中断或等待超时，请核对操作结果后再试");
    });
    const failure = (await outcome(request("/logout", {}))) as RequestError;
    expect(failure).toMatchObject({ status: 503, message: "未能完成退出或清除登录状态，请重试退出。" });
  });

  it("passes a failure that carries no text on as no answer, also for sign-in", async () => {
    const request = native_client(() => Promise.reject(undefined));
    const failure = (await outcome(request("/login", {}))) as RequestError;
    expect(failure).toMatchObject({ outcomeUnknown: true, retryable: false });
    expect(failure.status).toBeUndefined();
  });

  it.each([[204], [304], [199], [600]])("a reply status %i reaches the caller as no answer", async (status) => {
    const request = native_client(() => native_json(status, {}));
    const failure = (await outcome(request("/status"))) as RequestError;
    expect(failure).toMatchObject({ message: "连接暂时中断，请检查网络后重试。", retryable: true });
  });

  it("hands the core's bytes on as they are, so an unchanged poll makes no new body and is not parsed", async () => {
    // The bridge gives an unchanged answer the bytes it decoded before, in a new object each time.
    const unchanged = native_json(200, { id: "t1", result: "正文" });
    let answer = unchanged;
    const request = native_client(() => ({ ...answer }));
    const reply = await native_fetch_adapter()!("/api/task?id=t1", {});
    expect((reply as typeof unchanged).bytes).toBe(unchanged.bytes);

    const first = await request("/task?id=t1");
    const parse = vi.spyOn(JSON, "parse");
    const again = await request("/task?id=t1");
    answer = native_json(200, { id: "t1", result: "改过的正文" });
    const changed = await request("/task?id=t1");
    const parses = parse.mock.calls.length;
    parse.mockRestore();
    expect(again).toBe(first);
    expect(changed).toEqual({ id: "t1", result: "改过的正文" });
    expect(parses).toBe(1);
  });

  it.each([
    ["text/plain; charset=utf-8", "txt", "正文"],
    ["application/json", "txt", undefined],
  ] as const)("a download answered as %s", async (contentType, format, text) => {
    const bytes = new TextEncoder().encode("正文");
    const request = native_client(() => ({ status: 200, contentType, bytes }));
    const download = request.download!("t1", format);
    if (text === undefined) {
      await expect(download).rejects.toThrow("未收到有效的导出文件，请重新登录后重试。");
    } else {
      const file = await download;
      expect(file.type).toBe(contentType);
      expect(await file.text()).toBe(text);
    }
  });

  it("refuses a path outside /api/ and an aborted signal without calling the native core", async () => {
    const adapter = (() => {
      native_client(() => native_json(200, {}));
      return native_fetch_adapter()!;
    })();
    await expect(adapter("/status", {})).rejects.toThrow("安装版接口地址无效");
    const controller = new AbortController();
    controller.abort();
    await expect(adapter("/api/status", { signal: controller.signal })).rejects.toMatchObject({
      name: "AbortError",
      message: "请求已取消",
    });
    expect(host!.calls).toEqual([]);
  });

  it("drops a reply that arrives after the call was cancelled", async () => {
    const controller = new AbortController();
    native_client(() => {
      controller.abort();
      return native_json(200, {});
    });
    await expect(native_fetch_adapter()!("/api/status", { signal: controller.signal })).rejects.toMatchObject({
      name: "AbortError",
    });
  });

  it("sends a read asked for again while the last one of its path is on its way once, unless a write came between", async () => {
    const replies: Array<(reply: unknown) => void> = [];
    native_client(() => new Promise((resolve) => replies.push(resolve)));
    const request = RequestClient({ fetchImpl: native_fetch_adapter() });
    const first = request("/tasks");
    const joined = request("/tasks");
    const other = request("/history");
    await vi.waitFor(() => expect(replies).toHaveLength(2), { timeout: HANG_LIMIT_MS });
    void request("/tool-draft", { text: "草稿" });
    const after_write = request("/tasks");
    await vi.waitFor(() => expect(replies).toHaveLength(4), { timeout: HANG_LIMIT_MS });
    expect(host!.calls.map((call) => `${call.args.method} ${call.args.path}`)).toEqual([
      "GET /api/tasks",
      "GET /api/history",
      "POST /api/tool-draft",
      "GET /api/tasks",
    ]);

    replies[0](native_json(200, [{ id: "甲" }]));
    replies[1](native_json(200, { items: [] }));
    replies[3](native_json(200, [{ id: "乙" }]));
    await expect(first).resolves.toEqual([{ id: "甲" }]);
    await expect(joined).resolves.toBe(await first);
    await expect(other).resolves.toEqual({ items: [] });
    await expect(after_write).resolves.toEqual([{ id: "乙" }]);

    // Once its reply has come, a read is sent anew.
    void request("/tasks");
    await vi.waitFor(() => expect(replies).toHaveLength(5), { timeout: HANG_LIMIT_MS });
  });
});
