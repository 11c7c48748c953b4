import { is_native_host } from "./native_invoke";

export const ACCOUNT_CLEARED_EVENT = "selvane-native-account-cleared";
export const SESSION_CLEARED_EVENT = "selvane-native-session-cleared";

const TEXT_ACCOUNT_CLEANUP_PENDING = "注销已确认，账号访问已停止；本机页面缓存尚未清除，请重新打开Selvane继续清理。";
const TEXT_SESSION_CLEANUP_PENDING = "登录状态已失效，本机页面缓存清理待重试。";

export class LocalCleanupError extends Error {
  readonly code: "LOCAL_CLEANUP_PENDING" | "LOCAL_CACHE_CLEANUP_PENDING";
  readonly deletionConfirmed?: true;
  readonly sessionCleared?: true;

  constructor(account_ended: boolean) {
    super(account_ended ? TEXT_ACCOUNT_CLEANUP_PENDING : TEXT_SESSION_CLEANUP_PENDING);
    this.name = "LocalCleanupError";
    if (account_ended) {
      this.code = "LOCAL_CLEANUP_PENDING";
      this.deletionConfirmed = true;
    } else {
      this.code = "LOCAL_CACHE_CLEANUP_PENDING";
      this.sessionCleared = true;
    }
  }
}

// Clears what the page keeps once a session or an account has ended. Listeners of the event run
// first, while the storage still holds what they may need to drop. Every store is attempted even
// when an earlier one failed, so as little as possible is left behind.
export async function clear_local_data(account_ended = true): Promise<void> {
  if (!is_native_host()) return;
  window.dispatchEvent(new Event(account_ended ? ACCOUNT_CLEARED_EVENT : SESSION_CLEARED_EVENT));
  let failed = false;
  for (const storage of ["localStorage", "sessionStorage"] as const) {
    try {
      window[storage].clear();
    } catch {
      failed = true;
    }
  }
  if ("caches" in window) {
    try {
      const names = await window.caches.keys();
      // A false answer means the cache is already gone, which is the goal.
      const results = await Promise.allSettled(names.map((name) => window.caches.delete(name)));
      if (results.some((result) => result.status === "rejected")) failed = true;
    } catch {
      failed = true;
    }
  }
  if (failed) throw new LocalCleanupError(account_ended);
}
