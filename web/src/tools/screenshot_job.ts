// Screenshot recognition as a job on the service, named by an identifier the page makes and
// keeps in session storage before the upload leaves, so a job is uploaded once and then only read.
import type { RequestFunction } from "../native/request_client";
import { is_record } from "../native/reply_guards";

export const MOST_SCREENSHOT_BYTES = 4 * 1024 * 1024;
export const TEXT_FILE_REFUSED = "请选择不超过4MB的PNG或JPEG截图。";
export const TEXT_JOB_UNKNOWN = "没有找到这次识别任务，可清除记录后重新选择图片。";
const TEXT_JOB_MISMATCH = "截图结果关联不正确，请重新读取。";
const TEXT_RESULT_MALFORMED = "识别文字格式不正确";
const MIME_TYPES = new Set(["image/png", "image/jpeg"]);
const STORED_ID = /^[0-9a-fA-F-]{36}$/;
const CHUNK_BYTES = 8192;

export interface ScreenshotScope {
  accountId: string;
  profileId: string;
  moduleId: string;
  field: string;
}

export interface ScreenshotJob {
  jobId: string;
  profileId: string;
  moduleId: string;
  field: string;
  status: "running" | "completed" | "failed";
  result?: { text: string; uncertain: string[] };
}

export function file_acceptable(file: { type: string; size: number }): boolean {
  return MIME_TYPES.has(file.type) && file.size >= 1 && file.size <= MOST_SCREENSHOT_BYTES;
}

export function job_storage_key(scope: ScreenshotScope): string {
  return "screenshot-job:" + JSON.stringify([scope.accountId, scope.profileId, scope.moduleId, scope.field]);
}

// Session storage that cannot be used is ignored: the entry then works without its stored copy.
export function stored_job_id(scope: ScreenshotScope): string {
  try {
    const value = sessionStorage.getItem(job_storage_key(scope)) ?? "";
    return STORED_ID.test(value) ? value : "";
  } catch {
    return "";
  }
}

export function store_job_id(scope: ScreenshotScope, jobId: string | null): void {
  try {
    if (jobId === null) sessionStorage.removeItem(job_storage_key(scope));
    else sessionStorage.setItem(job_storage_key(scope), jobId);
  } catch {
    // Kept in the page's state only.
  }
}

/** Standard Base64 with padding, encoded in pieces. */
export function base64_of(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += CHUNK_BYTES) {
    binary += String.fromCharCode(...bytes.subarray(at, at + CHUNK_BYTES));
  }
  return btoa(binary);
}

function job_query(scope: ScreenshotScope, jobId: string): string {
  const query = new URLSearchParams({
    jobId,
    profileId: scope.profileId,
    moduleId: scope.moduleId,
    field: scope.field,
  });
  return "/screenshots?" + query.toString();
}

/** The reply of either call, checked against the job it was made for. */
export function check_job_reply(reply: unknown, scope: ScreenshotScope, jobId: string): ScreenshotJob {
  if (reply === null || reply === undefined) throw new Error(TEXT_JOB_UNKNOWN);
  if (
    !is_record(reply) ||
    reply.jobId !== jobId ||
    reply.profileId !== scope.profileId ||
    reply.moduleId !== scope.moduleId ||
    reply.field !== scope.field ||
    !(reply.status === "running" || reply.status === "completed" || reply.status === "failed")
  ) {
    throw new Error(TEXT_JOB_MISMATCH);
  }
  const job: ScreenshotJob = {
    jobId,
    profileId: scope.profileId,
    moduleId: scope.moduleId,
    field: scope.field,
    status: reply.status,
  };
  if (reply.status === "completed") {
    const result = reply.result;
    if (
      !is_record(result) ||
      typeof result.text !== "string" ||
      !Array.isArray(result.uncertain) ||
      !result.uncertain.every((entry) => typeof entry === "string")
    ) {
      throw new Error(TEXT_RESULT_MALFORMED);
    }
    job.result = { text: result.text, uncertain: result.uncertain as string[] };
  }
  return job;
}

export async function upload_screenshot(
  request: RequestFunction,
  scope: ScreenshotScope,
  jobId: string,
  mime: string,
  base64: string,
): Promise<ScreenshotJob> {
  return check_job_reply(await request(job_query(scope, jobId), { mime, base64 }), scope, jobId);
}

export async function read_screenshot(
  request: RequestFunction,
  scope: ScreenshotScope,
  jobId: string,
): Promise<ScreenshotJob> {
  return check_job_reply(await request(job_query(scope, jobId)), scope, jobId);
}
