import { is_native_host, native_invoke } from "../native/bridge";

export type UpdatePlatform = "windows" | "android" | "unsupported";
export type UpdateInfo = {
  currentVersion: string;
  availableVersion: string | null;
  notes: string | null;
  platform: UpdatePlatform;
};
export type UpdateProgress = { phase: string; downloadedBytes: number; totalBytes: number };

const UPDATE_PLATFORMS: readonly string[] = ["windows", "android", "unsupported"];
const TEXT_INFO_INVALID = "更新信息格式无效";
const TEXT_PROGRESS_INVALID = "更新进度格式无效";
const APP_VERSION = /^\d+\.\d+\.\d+(?:[-+][A-Za-z0-9.-]+)?$/;

const text_or_null = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** The installed version, or nothing in browser mode or when the host's answer is unusable. */
export async function read_app_version(): Promise<string | undefined> {
  if (!is_native_host()) return undefined;
  try {
    const answer = await native_invoke()("native_app_version", {});
    return typeof answer === "string" && APP_VERSION.test(answer) ? answer : undefined;
  } catch {
    return undefined;
  }
}

/** Asks the native core whether a newer version is offered; nothing in browser mode. */
export async function check_for_update(): Promise<UpdateInfo | undefined> {
  if (!is_native_host()) return undefined;
  const answer = (await native_invoke()("native_check_update", {})) as Record<string, unknown> | null;
  if (
    typeof answer !== "object" ||
    answer === null ||
    typeof answer.currentVersion !== "string" ||
    typeof answer.platform !== "string" ||
    !UPDATE_PLATFORMS.includes(answer.platform)
  ) {
    throw new Error(TEXT_INFO_INVALID);
  }
  return {
    currentVersion: answer.currentVersion,
    availableVersion: text_or_null(answer.availableVersion),
    notes: text_or_null(answer.notes),
    platform: answer.platform as UpdatePlatform,
  };
}

// A successful installation ends the application, so on this platform the promise never settles
// with a value; a failure carries the native core's text.
export async function start_update_install(): Promise<unknown> {
  return native_invoke()("native_install_update", { resumeAfterPermission: false });
}

export async function read_update_progress(): Promise<UpdateProgress> {
  const answer = (await native_invoke()("native_update_progress", {})) as Record<string, unknown> | null;
  if (
    typeof answer !== "object" ||
    answer === null ||
    typeof answer.phase !== "string" ||
    !Number.isFinite(answer.downloadedBytes) ||
    !Number.isFinite(answer.totalBytes)
  ) {
    throw new Error(TEXT_PROGRESS_INVALID);
  }
  return {
    phase: answer.phase,
    downloadedBytes: answer.downloadedBytes as number,
    totalBytes: answer.totalBytes as number,
  };
}

const megabytes = (bytes: number) => `${(bytes / 1_048_576).toFixed(1)} MB`;

/** The status line for a progress record; empty when the phase has nothing to say. */
export function progress_text({ phase, downloadedBytes, totalBytes }: UpdateProgress): string {
  switch (phase) {
    case "checking":
      return "正在检查已下载的更新包…";
    case "downloading": {
      if (!(totalBytes > 0)) return "正在下载更新包…";
      const percent = Math.min(100, Math.floor((100 * downloadedBytes) / totalBytes));
      return `正在下载更新包 ${percent}%（${megabytes(downloadedBytes)} / ${megabytes(totalBytes)}）…`;
    }
    case "installing":
      return "正在打开系统安装…";
    default:
      return "";
  }
}
