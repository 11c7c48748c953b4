import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  deletion_status,
  lifecycle_invoke,
  lifecycle_state,
  request_deletion,
  resolve_unknown_outcome,
} from "./lifecycle";
import { ACCOUNT_CLEARED_EVENT } from "./local_data";
import { install_fake_native_host, native_json } from "./testing/fake_native_host";

let host: ReturnType<typeof install_fake_native_host>;
let cleared_events: number;
const count_clear = () => (cleared_events += 1);

beforeEach(() => {
  cleared_events = 0;
  window.addEventListener(ACCOUNT_CLEARED_EVENT, count_clear);
});
afterEach(() => {
  window.removeEventListener(ACCOUNT_CLEARED_EVENT, count_clear);
  host.remove();
  localStorage.clear();
});

function answering(answer: unknown) {
  host = install_fake_native_host({
    native_deletion_status: typeof answer === "function" ? (answer as () => unknown) : () => answer,
  });
}

async function failure_of(promise: Promise<unknown>): Promise<Record<string, unknown>> {
  try {
    await promise;
  } catch (error) {
    return { message: (error as Error).message, ...(error as object) };
  }
  throw new Error("expected a failure");
}

const bytes = (text: string) => Array.from(new TextEncoder().encode(text));

describe("lifecycle_invoke reply decoding", () => {
  it.each([
    [
      "a rejected call",
      () => Promise.reject("连接中断"),
      { message: "操作结果尚未确认，请先查询原申请状态。", outcomeUnknown: true },
    ],
    [
      "an answer that is no NativeResponse",
      { status: 200 },
      { message: "未收到有效状态，请先查询原申请。", outcomeUnknown: true },
    ],
    [
      "a body that is not JSON",
      { status: 200, contentType: "text/plain", bytes: bytes("ok") },
      { message: "未收到有效状态，请先查询原申请。", outcomeUnknown: true },
    ],
    [
      "a body that is not UTF-8",
      { status: 200, contentType: "application/json", bytes: [0x22, 0xff, 0x22] },
      { message: "未收到有效状态，请先查询原申请。", outcomeUnknown: true },
    ],
    [
      "a non-2xx JSON reply without an error text",
      native_json(409, { code: "CONFLICT", error: 7 }),
      { message: "操作未完成，请核对状态后重试。", code: "CONFLICT" },
    ],
    [
      "a non-2xx reply whose body is not JSON",
      { status: 502, contentType: "text/html", bytes: bytes("<html>") },
      { message: "未收到有效状态，请先查询原申请。", outcomeUnknown: true },
    ],
    [
      "a 503 with unknown outcome and mixed details",
      native_json(503, {
        error: "结果待确认",
        code: "OUTCOME_UNKNOWN",
        outcomeUnknown: true,
        details: { requestId: 12, retryAt: 1700000000000, requiredVersion: "2", extra: "x" },
      }),
      {
        message: "结果待确认",
        code: "OUTCOME_UNKNOWN",
        outcomeUnknown: true,
        details: { retryAt: 1700000000000, requiredVersion: "2" },
      },
    ],
    [
      "a 4xx whose outcomeUnknown is not exactly true",
      native_json(400, { error: "无效", outcomeUnknown: "true", details: ["requestId"] }),
      { message: "无效" },
    ],
  ])("fails for %s", async (_case, answer, expected) => {
    answering(answer);
    const failure = await failure_of(lifecycle_invoke("native_deletion_status"));
    expect(failure).toMatchObject(expected);
    for (const absent of ["outcomeUnknown", "code", "details", "deletionConfirmed"]) {
      if (!(absent in expected)) expect(failure[absent]).toBeUndefined();
    }
    expect(cleared_events).toBe(0);
  });

  it("returns the parsed body of a 2xx reply", async () => {
    answering(native_json(200, { state: "pending" }));
    await expect(lifecycle_invoke("native_deletion_status")).resolves.toEqual({ state: "pending" });
  });

  it("clears the page's storage before reporting a confirmed deletion", async () => {
    localStorage.setItem("draft", "x");
    answering(native_json(503, { error: "账号已注销", code: "LOCAL_CACHE_CLEANUP_PENDING", deletionConfirmed: true }));
    const failure = await failure_of(lifecycle_invoke("native_deletion_status"));
    expect(failure).toMatchObject({ message: "账号已注销", deletionConfirmed: true });
    expect(cleared_events).toBe(1);
    expect(localStorage.length).toBe(0);
  });

  it("still reports the reply's own error when the clearing fails", async () => {
    answering(native_json(503, { error: "账号已注销", deletionConfirmed: true }));
    const original = Storage.prototype.clear;
    Storage.prototype.clear = () => {
      throw new Error("locked");
    };
    try {
      const failure = await failure_of(lifecycle_invoke("native_deletion_status"));
      expect(failure).toMatchObject({ message: "账号已注销", deletionConfirmed: true });
    } finally {
      Storage.prototype.clear = original;
    }
  });
});

describe("lifecycle operations", () => {
  it.each([
    [
      "a missing mode",
      { platform: "windows", canVerifyOriginal: false, recoveryPending: false, deletionPending: false },
    ],
    [
      "an unknown platform",
      { mode: "ready", platform: "mac", canVerifyOriginal: false, recoveryPending: false, deletionPending: false },
    ],
    [
      "a non-boolean flag",
      { mode: "ready", platform: "windows", canVerifyOriginal: false, recoveryPending: 0, deletionPending: false },
    ],
    ["a null body", null],
  ])("lifecycle_state refuses %s", async (_case, body) => {
    host = install_fake_native_host({ native_lifecycle_state: () => native_json(200, body) });
    await expect(lifecycle_state()).rejects.toThrow("安装版安全状态无效，请重新打开软件。");
  });

  it("request_deletion sends both fields and answers only after the storage is cleared", async () => {
    sessionStorage.setItem("pending", "x");
    host = install_fake_native_host({ native_request_deletion: () => native_json(200, { state: "accepted" }) });
    await expect(request_deletion({ currentPassword: "secret1", confirmed: true })).resolves.toEqual({
      state: "accepted",
    });
    expect(host.calls[0].args).toEqual({ currentPassword: "secret1", confirmed: true });
    expect(sessionStorage.length).toBe(0);
    expect(cleared_events).toBe(1);
  });

  it("request_deletion reports a failed clean-up with the local clean-up error", async () => {
    host = install_fake_native_host({ native_request_deletion: () => native_json(200, { state: "accepted" }) });
    const original = Storage.prototype.clear;
    Storage.prototype.clear = () => {
      throw new Error("locked");
    };
    try {
      const failure = await failure_of(request_deletion({ currentPassword: "secret1", confirmed: true }));
      expect(failure).toMatchObject({
        message: "注销已确认，账号访问已停止；本机页面缓存尚未清除，请重新打开Selvane继续清理。",
        code: "LOCAL_CLEANUP_PENDING",
        deletionConfirmed: true,
      });
    } finally {
      Storage.prototype.clear = original;
    }
  });

  it("deletion_status with a null reply clears nothing", async () => {
    localStorage.setItem("kept", "1");
    answering(native_json(200, null));
    await expect(deletion_status()).resolves.toBeNull();
    expect(localStorage.getItem("kept")).toBe("1");
    expect(cleared_events).toBe(0);
  });

  it.each([
    [{ state: "applied", kind: "account-deletion" }, 1],
    [{ state: "applied", kind: "device-recovery" }, 0],
    [{ state: "closed-without-applying" }, 0],
  ])("resolve_unknown_outcome with %j clears the storage %i time(s)", async (reply, clears) => {
    host = install_fake_native_host({ native_resolve_unknown: () => native_json(200, reply) });
    await expect(resolve_unknown_outcome("account-deletion")).resolves.toEqual(reply);
    expect(host.calls[0].args).toEqual({ kind: "account-deletion" });
    expect(cleared_events).toBe(clears);
  });

  it("resolve_unknown_outcome refuses another kind before calling anything", async () => {
    host = install_fake_native_host({ native_resolve_unknown: () => native_json(200, {}) });
    await expect(resolve_unknown_outcome("phone-change" as never)).rejects.toThrow("申请类型无效。");
    expect(host.calls).toEqual([]);
  });
});
