import { type FetchReply, type ReadableReply, readable_reply } from "./fetch_reply";
import { kept_reads } from "./kept_reads";
import { path_before_query, RequestError } from "./request_error";
import { parse_service_json } from "./service_json";
import type { GetReply, PostReply } from "./service_replies";

export type FetchFunction = (input: string, init: RequestInit) => Promise<FetchReply>;
export type ExportFormat = "txt" | "docx";

/** A call without a body is a GET, with one a POST of JSON; the reply is typed by its path. */
export type RequestFunction = {
  <P extends string>(path: P): Promise<GetReply<P>>;
  <P extends string>(path: P, body: unknown): Promise<PostReply<P>>;
  download?: (id: string, format: ExportFormat) => Promise<Blob>;
};
export type ClientRequestFunction = RequestFunction & {
  download: (id: string, format: ExportFormat) => Promise<Blob>;
};

export type ClientOptions = {
  origin?: string;
  timeoutMs?: number;
  fetchImpl?: FetchFunction;
  onSessionExpired?: () => void;
};

export const SESSION_EXPIRED_EVENT = "session-expired";
const DEFAULT_TIMEOUT_MS = 30_000;

const TEXT_PATH_INVALID = "接口地址无效";
const TEXT_ORIGIN_NOT_URL = "服务连接地址无效";
const TEXT_ORIGIN_NOT_HTTPS = "服务连接必须使用有效的 HTTPS 地址";
const TEXT_TIMEOUT_INVALID = "请求超时设置无效";
const TEXT_READ_TIMED_OUT = "读取等待时间过长，请检查网络后重新加载。";
const TEXT_READ_INTERRUPTED = "连接暂时中断，请检查网络后重试。";
const TEXT_REPLY_FAILED = "服务暂时无法完成操作，请稍后重试。";
const TEXT_DOWNLOAD_ARGUMENTS = "导出参数无效";
const TEXT_DOWNLOAD_WRONG_TYPE = "未收到有效的导出文件，请重新登录后重试。";

const UNANSWERED_WRITE_TEXTS: Record<string, string> = {
  "/tool-draft": "暂未确认草稿是否保存，请保留当前填写内容，点击草稿提示旁的“重试”。",
  "/tasks": "暂未收到提交结果，任务可能已成功提交。请先到“我的成果”查看，避免重复操作。",
  "/tasks/retry": "暂未收到提交结果，任务可能已成功提交。请先到“我的成果”查看，避免重复操作。",
};
const UNANSWERED_WRITE_TEXT = "暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。";

// A 401 on these paths is the answer to the call itself, not news that the session ended.
const PUBLIC_PATHS = new Set([
  "/sms/password/reset",
  "/sms/register",
  "/login",
  "/register",
  "/device-recovery/verify",
  "/device-recovery/request",
  "/device-recovery/status",
  "/device-recovery/complete",
  "/account/deletion/status",
  "/lifecycle/request-outcome",
]);
const PUBLIC_CHALLENGE_PURPOSES = new Set(["login", "recover", "register"]);

const EXPORT_CONTENT_TYPES: Record<ExportFormat, string> = {
  txt: "text/plain",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
};

const PATH_RULE = /^\/[a-z][a-z0-9/-]*(?:\?[^#]*)?$/i;

export function build_api_url(origin: string, path: string): string {
  if (typeof path !== "string" || !PATH_RULE.test(path) || path.includes("..") || path.includes("\\")) {
    throw new Error(TEXT_PATH_INVALID);
  }
  if (origin === "") return "/api" + path;
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    throw new Error(TEXT_ORIGIN_NOT_URL);
  }
  if (
    url.protocol !== "https:" ||
    url.username !== "" ||
    url.password !== "" ||
    url.pathname !== "/" ||
    url.search !== "" ||
    url.hash !== ""
  ) {
    throw new Error(TEXT_ORIGIN_NOT_HTTPS);
  }
  return url.origin + "/api" + path;
}

function unanswered_error(path: string, has_body: boolean, timed_out: boolean): RequestError {
  if (has_body) {
    return new RequestError(UNANSWERED_WRITE_TEXTS[path] ?? UNANSWERED_WRITE_TEXT, {
      retryable: false,
      outcomeUnknown: true,
    });
  }
  return new RequestError(timed_out ? TEXT_READ_TIMED_OUT : TEXT_READ_INTERRUPTED, {
    retryable: true,
    outcomeUnknown: false,
  });
}

function ends_session(path: string, body: unknown): boolean {
  const bare = path_before_query(path);
  if (PUBLIC_PATHS.has(bare)) return false;
  if (bare === "/sms/challenges") {
    const purpose = (body as { purpose?: unknown } | null | undefined)?.purpose;
    if (typeof purpose === "string" && PUBLIC_CHALLENGE_PURPOSES.has(purpose)) return false;
  }
  return true;
}

function reply_error(status: number, reply: unknown, has_body: boolean): RequestError {
  const fields = (typeof reply === "object" && reply !== null ? reply : {}) as Record<string, unknown>;
  return new RequestError(typeof fields.error === "string" ? fields.error : TEXT_REPLY_FAILED, {
    status,
    code: typeof fields.code === "string" ? fields.code : undefined,
    details: fields.details,
    retryable: !has_body && status >= 500,
    outcomeUnknown: false,
  });
}

export function RequestClient(options: ClientOptions = {}): ClientRequestFunction {
  const origin = options.origin ?? "";
  const timeout_ms = options.timeoutMs ?? DEFAULT_TIMEOUT_MS;
  if (typeof timeout_ms !== "number" || !Number.isFinite(timeout_ms) || timeout_ms <= 0) {
    throw new Error(TEXT_TIMEOUT_INVALID);
  }
  build_api_url(origin, "/status");
  const fetch_impl: FetchFunction = options.fetchImpl ?? ((input, init) => fetch(input, init));
  const on_session_expired = options.onSessionExpired ?? (() => window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT)));
  const parse_read = kept_reads();

  async function call(path: string, body: unknown, download?: ExportFormat): Promise<unknown> {
    let url: string;
    try {
      url = build_api_url(origin, path);
    } catch (failure) {
      throw new RequestError((failure as Error).message, { retryable: false, outcomeUnknown: false });
    }
    const has_body = body !== undefined;
    const init: RequestInit = {
      method: has_body ? "POST" : "GET",
      redirect: "error",
      credentials: origin === "" ? "same-origin" : "include",
    };
    if (has_body) {
      init.headers = { "Content-Type": "application/json" };
      init.body = JSON.stringify(body);
    }
    const controller = new AbortController();
    init.signal = controller.signal;

    const exchange = async () => {
      let reply: ReadableReply;
      let payload: unknown;
      try {
        reply = readable_reply(await fetch_impl(url, init));
        if (download && reply.ok) payload = await reply.blob();
        else if (!has_body && reply.ok) payload = parse_read(path, await reply.bytes());
        else payload = parse_service_json(await reply.bytes());
      } catch {
        throw unanswered_error(path, has_body, false);
      }
      if (reply.status === 401 && ends_session(path, body)) on_session_expired();
      if (!reply.ok) throw reply_error(reply.status, payload, has_body);
      if (download && reply.mediaType !== EXPORT_CONTENT_TYPES[download]) {
        throw new RequestError(TEXT_DOWNLOAD_WRONG_TYPE, { retryable: false, outcomeUnknown: false });
      }
      return payload;
    };

    let timer: ReturnType<typeof setTimeout> | undefined;
    const time_limit = new Promise<never>((_, reject) => {
      timer = setTimeout(() => {
        reject(unanswered_error(path, has_body, true));
        controller.abort();
      }, timeout_ms);
    });
    try {
      return await Promise.race([exchange(), time_limit]);
    } finally {
      clearTimeout(timer);
    }
  }

  const request = ((path: string, body?: unknown) => call(path, body)) as ClientRequestFunction;
  request.download = (id: string, format: ExportFormat) => {
    if (typeof id !== "string" || id === "" || !(format === "txt" || format === "docx")) {
      return Promise.reject(new RequestError(TEXT_DOWNLOAD_ARGUMENTS, { retryable: false, outcomeUnknown: false }));
    }
    return call(`/export?id=${encodeURIComponent(id)}&format=${format}`, undefined, format) as Promise<Blob>;
  };
  return request;
}
