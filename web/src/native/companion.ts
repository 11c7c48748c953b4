import { current_device, is_native_host } from "./bridge";
import { IOS_COMPANION_POLICY } from "./ios_companion_policy";
import type { RequestFunction } from "./request_client";

const INSUFFICIENT_POINTS_WORDING: Record<string, string> = {
  "积分不足，请联系总部": "当前可用积分不足，本次无法提交。",
  "本次报名学习额度不足，请联系总部；资料和打卡仍可使用": "本次报名学习额度不足；资料和打卡仍可使用。",
};

export function is_companion_platform(): boolean {
  if (!is_native_host()) return false;
  try {
    return current_device().platform === IOS_COMPANION_POLICY.platform;
  } catch {
    return false;
  }
}

export function is_companion_role_refused(companion: boolean, role: string): boolean {
  return companion && !(IOS_COMPANION_POLICY.loginRoles as readonly string[]).includes(role);
}

function reworded(failure: unknown, companion: () => boolean): unknown {
  if (!(failure instanceof Error) || !companion()) return failure;
  const wording = INSUFFICIENT_POINTS_WORDING[failure.message];
  if (wording === undefined) return failure;
  // Same kind, every own property (status, code, flags, stack) kept; only the words change.
  const copy = Object.create(Object.getPrototypeOf(failure), Object.getOwnPropertyDescriptors(failure));
  Object.defineProperty(copy, "message", { value: wording, writable: true, configurable: true });
  return copy;
}

export function rewrite_insufficient_points<F extends RequestFunction>(
  request: F,
  companion: () => boolean = is_companion_platform,
): F {
  const wrapped = ((path: string, body?: unknown) =>
    request(path, body).catch((failure) => {
      throw reworded(failure, companion);
    })) as F;
  return Object.assign(wrapped, request);
}
