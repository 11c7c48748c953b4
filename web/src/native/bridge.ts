import { host_invoke_function, host_page_object_present } from "./host_objects";
import { lifecycle_state } from "./lifecycle";

export type DeviceIdentity = { platform: string; deviceId: string };
export type NativeInvoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

const DEVICE_PLATFORMS = ["windows", "android", "ios"];
const REVIEW_DEVICE_KEY = "corvala-review-device";

const TEXT_BRIDGE_MISSING = "安装版连接组件不可用，请重新打开软件。";
const TEXT_DEVICE_INVALID = "安装版设备信息无效，请联系支持人员。";
const TEXT_DEVICE_NOT_READY = "安装版尚未完成设备连接。";
const TEXT_REVIEW_STORAGE = "无法保存本机登录标识，请允许浏览器保存网站数据后再登录。";
const TEXT_STARTUP_UNFINISHED = "安装版连接未完成，请联系支持人员。";

let device_record: DeviceIdentity | undefined;

export function is_native_host(): boolean {
  return host_page_object_present();
}

// A command answers its JSON value or fails with its user-facing text. The host's bridge carries
// that text as the message of an Error, so the failure is unwrapped back into the text.
export function native_invoke(): NativeInvoke {
  const invoke = host_invoke_function();
  if (typeof invoke !== "function") throw new Error(TEXT_BRIDGE_MISSING);
  return (command, args = {}) =>
    Promise.resolve()
      .then(() => invoke(command, args))
      .catch((failure: unknown) => {
        throw failure instanceof Error ? failure.message : failure;
      });
}

// A command's failure arrives as a text; anything else is described by its message.
export function failure_text(failure: unknown, fallback: string): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error && failure.message) return failure.message;
  return fallback;
}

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
