import { afterEach, describe, expect, it, vi } from "vitest";
import { ACCOUNT_CLEARED_EVENT, clear_local_data, SESSION_CLEARED_EVENT } from "./local_data";
import { install_fake_native_host } from "./testing/fake_native_host";

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  vi.unstubAllGlobals();
});

describe("clear_local_data", () => {
  it("in browser mode raises nothing and keeps the review device", async () => {
    const heard = vi.fn();
    window.addEventListener(ACCOUNT_CLEARED_EVENT, heard);
    localStorage.setItem("corvala-review-device", "id");
    await clear_local_data();
    window.removeEventListener(ACCOUNT_CLEARED_EVENT, heard);
    expect(heard).not.toHaveBeenCalled();
    expect(localStorage.getItem("corvala-review-device")).toBe("id");
  });

  it("raises its event on every call, lets listeners read the storage first, then clears everything", async () => {
    const host = install_fake_native_host();
    const deleted: string[] = [];
    vi.stubGlobal("caches", { keys: async () => ["a", "b"], delete: async (name: string) => deleted.push(name) > 0 });
    const seen: (string | null)[] = [];
    const listener = () => seen.push(sessionStorage.getItem("pending"));
    window.addEventListener(SESSION_CLEARED_EVENT, listener);
    sessionStorage.setItem("pending", "p1");
    localStorage.setItem("guide", "1");
    await clear_local_data(false);
    await clear_local_data(false);
    window.removeEventListener(SESSION_CLEARED_EVENT, listener);
    host.remove();
    expect(seen).toEqual(["p1", null]);
    expect(localStorage.length + sessionStorage.length).toBe(0);
    expect(deleted).toEqual(["a", "b", "a", "b"]);
  });

  it.each([
    [
      true,
      "注销已确认，账号访问已停止；本机页面缓存尚未清除，请重新打开Selvane继续清理。",
      { code: "LOCAL_CLEANUP_PENDING", deletionConfirmed: true },
    ],
    [false, "登录状态已失效，本机页面缓存清理待重试。", { code: "LOCAL_CACHE_CLEANUP_PENDING", sessionCleared: true }],
  ])("a failure after the account ended (%s) gives the clean-up error", async (account_ended, text, fields) => {
    const host = install_fake_native_host();
    vi.stubGlobal("caches", { keys: async () => Promise.reject(new Error("denied")), delete: async () => true });
    localStorage.setItem("x", "1");
    const failure = await clear_local_data(account_ended).catch((error: unknown) => error);
    host.remove();
    expect(failure).toMatchObject({ message: text, ...fields });
    expect(localStorage.length).toBe(0);
  });
});
