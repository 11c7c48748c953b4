// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { RequestError } from "../native/request_error";
import { ai_consent_gate, deletion_guard, is_ai_consent_current } from "./request_guards";

const CURRENT = { state: "accepted", acceptedVersion: "v3", notice: { version: "v3" } };

function inner(reply: () => Promise<unknown> = async () => ({ ok: true })) {
  return Object.assign(
    vi.fn((_path: string, _body?: unknown) => reply()),
    {
      download: vi.fn(async (_id: string, _format: string) => new Blob(["file"])),
    },
  );
}

describe("is_ai_consent_current", () => {
  it.each([
    [CURRENT, true],
    [{ ...CURRENT, acceptedVersion: "v2" }, false],
    [{ ...CURRENT, state: "withdrawn" }, false],
    [{ state: "accepted" }, false],
    [{ state: "accepted", acceptedVersion: null, notice: { version: null } }, false],
    [undefined, false],
  ])("%j is current: %s", (record, expected) => {
    expect(is_ai_consent_current(record)).toBe(expected);
  });
});

describe("deletion_guard", () => {
  it("refuses every call unsent once access stopped, also reads and downloads", async () => {
    let allowed = true;
    const request = inner();
    const guarded = deletion_guard(request, () => allowed);
    await expect(guarded("/status")).resolves.toEqual({ ok: true });
    allowed = false;
    const refusal = {
      message: "账号访问已停止，本次操作未发送。",
      code: "ACCOUNT_DELETION_PENDING",
      retryable: false,
      outcomeUnknown: false,
    };
    await expect(guarded("/status")).rejects.toMatchObject(refusal);
    await expect(guarded.download!("t1", "txt")).rejects.toMatchObject(refusal);
    expect(request).toHaveBeenCalledTimes(1);
    expect(request.download).not.toHaveBeenCalled();
  });
});

describe("ai_consent_gate", () => {
  it.each([
    ["/tasks", { a: 1 }, undefined, true],
    ["/tasks/retry?x=1", { a: 1 }, undefined, true],
    ["/screenshots", {}, undefined, true],
    ["/tasks", undefined, undefined, false],
    ["/tool-draft", { a: 1 }, undefined, false],
    ["/tasks", { a: 1 }, CURRENT, false],
  ])("%s with body %j and consent %j is refused: %s", async (path, body, consent, refused) => {
    const request = inner();
    const on_required = vi.fn();
    const gated = ai_consent_gate(request, () => consent, on_required);
    const outcome = gated(path, body);
    if (refused) {
      await expect(outcome).rejects.toMatchObject({
        message: "请先阅读并明确同意当前 AI 使用说明；已有资料与成果仍可查看和导出。",
        code: "AI_CONSENT_REQUIRED",
        retryable: false,
        outcomeUnknown: false,
      });
      expect(request).not.toHaveBeenCalled();
    } else {
      await expect(outcome).resolves.toEqual({ ok: true });
    }
    expect(on_required).toHaveBeenCalledTimes(refused ? 1 : 0);
  });

  it.each([
    ["AI_CONSENT_WITHDRAWN", 1, 0],
    ["AI_CONSENT_OUTDATED", 1, 0],
    ["ACCOUNT_DELETED", 0, 1],
    ["ACCOUNT_DELETION_PENDING", 0, 1],
    ["POINTS", 0, 0],
  ])("a service failure with %s is reported and passed on", async (code, required, gone) => {
    const failure = new RequestError("拒绝", { status: 403, code, retryable: false, outcomeUnknown: false });
    const on_required = vi.fn();
    const on_gone = vi.fn();
    const gated = ai_consent_gate(
      inner(() => Promise.reject(failure)),
      () => CURRENT,
      on_required,
      on_gone,
    );
    await expect(gated("/me")).rejects.toBe(failure);
    expect([on_required.mock.calls.length, on_gone.mock.calls.length]).toEqual([required, gone]);
  });

  it("keeps the download of the function it wraps", () => {
    const request = inner();
    expect(ai_consent_gate(request, () => CURRENT, vi.fn()).download).toBe(request.download);
  });
});
