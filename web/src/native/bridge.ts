import { lifecycle_state } from "./lifecycle";
import { failure_text, is_native_host, native_invoke } from "./native_invoke";

// The host calls live below the lifecycle commands that start-up uses; the bridge is their door.
export { failure_text, is_native_host, native_invoke, type NativeInvoke } from "./native_invoke";

export type DeviceIdentity = { platform: string; deviceId: string };

const DEVICE_PLATFORMS = ["windows", "android", "ios"];
const REVIEW_DEVICE_KEY = "corvala-review-device";

const TEXT_DEVICE_INVALID = "安装版设备信息无效，请联系支持人员。";
const TEXT_DEVICE_NOT_READY = "安装版尚未完成设备连接。";
const TEXT_REVIEW_STORAGE = "无法保存本机登录标识，请允许浏览器保存网站数据后再登录。";
const TEXT_STARTUP_UNFINISHED = "安装版连接未完成，请联系支持人员。";

let device_record: DeviceIdentity | undefined;

export async function start_bridge(): Promise<void> {
  device_record = undefined;
  if (!is_native_host()) return;
  const state = await lifecycle_state();
  if (
    state.mode === "recovery_required" ||
    state.deletionPending ||
    state.cleanupPending === true ||
    state.restartRequired === true
  ) {
    return;
  }
  let answer: unknown;
  try {
    answer = await native_invoke()("native_device", {});
  } catch (failure) {
    throw new Error(failure_text(failure, TEXT_STARTUP_UNFINISHED));
  }
  const device = answer as Partial<DeviceIdentity> | null;
  if (
    typeof device !== "object" ||
    device === null ||
    typeof device.platform !== "string" ||
    !DEVICE_PLATFORMS.includes(device.platform) ||
    typeof device.deviceId !== "string" ||
    device.deviceId === ""
  ) {
    throw new Error(TEXT_DEVICE_INVALID);
  }
  device_record = { platform: device.platform, deviceId: device.deviceId };
}

export function current_device(): DeviceIdentity {
  if (!device_record) throw new Error(TEXT_DEVICE_NOT_READY);
  return { ...device_record };
}

export function login_device(): DeviceIdentity {
  return is_native_host() ? current_device() : review_device();
}

// Browser mode signs in with a per-browser identifier that survives reloads.
function review_device(): DeviceIdentity {
  const platform = /android/i.test(navigator.userAgent) ? "android" : "windows";
  let deviceId: string | null;
  try {
    deviceId = localStorage.getItem(REVIEW_DEVICE_KEY);
    if (deviceId === null || deviceId === "") {
      deviceId = crypto.randomUUID();
      localStorage.setItem(REVIEW_DEVICE_KEY, deviceId);
    }
  } catch {
    throw new Error(TEXT_REVIEW_STORAGE);
  }
  if (deviceId.trim() === "") throw new Error(TEXT_REVIEW_STORAGE);
  return { platform, deviceId };
}
