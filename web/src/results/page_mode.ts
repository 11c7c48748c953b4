import { current_device, is_native_host } from "../native/bridge";

// Where the page runs, which decides how a result is saved, printed and shared: a plain browser,
// the desktop shell, or a mobile shell.
export type ResultPageMode = { kind: "browser" } | { kind: "desktop" | "mobile"; platform: string };

export function result_page_mode(): ResultPageMode {
  if (!is_native_host()) return { kind: "browser" };
  let platform = "windows";
  try {
    platform = current_device().platform;
  } catch {
    // The signed-in views exist only after the device record was read; this shell is the desktop one.
  }
  return platform === "android" || platform === "ios" ? { kind: "mobile", platform } : { kind: "desktop", platform };
}
