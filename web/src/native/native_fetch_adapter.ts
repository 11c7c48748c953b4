import { is_native_host, native_invoke } from "./bridge";
import { clear_local_data } from "./local_data";
import {
  json_native_response,
  native_response_from,
  type NativeResponse,
  try_parse_native_body,
} from "./native_response";
import type { FetchFunction } from "./request_client";
import { path_before_query } from "./request_error";

export const SESSION_UNVERIFIED_EVENT = "selvane-native-session-unverified";

const TEXT_PATH_INVALID = "安装版接口地址无效";
const TEXT_CANCELLED = "请求已取消";
const TEXT_SIGN_IN_UNFINISHED = "安装版未能完成登录或安全保存登录状态，请检查网络并重试。";
const TEXT_SIGN_OUT_UNFINISHED = "未能完成退出或清除登录状态，请重试退出。";
const TEXT_SESSION_CACHE_PENDING = "登录状态已失效，本机业务缓存清理待重试。";
const TEXT_ACCOUNT_CACHE_PENDING = "注销已确认，账号访问已停止；本机缓存清理尚未完成，请重试查询状态。";

const ACCOUNT_GONE_CODES = new Set(["ACCOUNT_DELETION_PENDING", "ACCOUNT_DELETED"]);

function cancelled(): DOMException {
  return new DOMException(TEXT_CANCELLED, "AbortError");
}

// A status the page's own fetch never answers with: outside 200-599, or one that carries no body.
const BODILESS_STATUSES = new Set([204, 205, 304]);

function a_fetch_could_answer(status: number): boolean {
  return status >= 200 && status <= 599 && !BODILESS_STATUSES.has(status);
}

function field(body: unknown, key: string): unknown {
  return typeof body === "object" && body !== null ? (body as Record<string, unknown>)[key] : undefined;
}

// Clears the page's storage for replies that end the session or the account, before the
// caller sees them, so no screen reads storage of an ended session.
async function clear_for_reply(path: string, reply: NativeResponse): Promise<NativeResponse> {
  if (reply.status === 401) {
    await clear_local_data(false).catch(() => undefined);
    return reply;
  }
  if (reply.status === 200 && path_before_query(path) === "/api/status") {
    if (field(try_parse_native_body(reply), "authenticated") === false) {
      try {
        await clear_local_data(false);
      } catch {
        return json_native_response(401, {
          error: TEXT_SESSION_CACHE_PENDING,
          code: "LOCAL_CACHE_CLEANUP_PENDING",
        });
      }
    }
    return reply;
  }
  if (reply.status === 403 || reply.status === 503) {
    const body = try_parse_native_body(reply);
    const code = field(body, "code");
    if ((typeof code === "string" && ACCOUNT_GONE_CODES.has(code)) || field(body, "deletionConfirmed") === true) {
      try {
        await clear_local_data(true);
      } catch {
        return json_native_response(403, {
          error: TEXT_ACCOUNT_CACHE_PENDING,
          code: "ACCOUNT_DELETED",
          deletionConfirmed: true,
          localCleanupPending: true,
        });
      }
    }
  }
  return reply;
}

// A read of a path asked for again while the last read of that path is still on its way, with no
// write asked for since, takes that read's reply instead of sending another: the polls of a large
// record on a machine slower than their interval would otherwise stack up reads, each reply kept in
// the core until the page has read it, until the core refuses the next for want of room (eight
// replies of the 8 MiB a reply may hold fill it) although the service answered every one.
function joined_reads(ask: (args: Record<string, unknown>) => Promise<unknown>) {
  const on_their_way = new Map<string, Promise<unknown>>();
  return (path: string, args: Record<string, unknown>): Promise<unknown> => {
    if (args.method !== "GET" || args.body !== undefined) {
      on_their_way.clear();
      return ask(args);
    }
    const joined = on_their_way.get(path);
    if (joined) return joined;
    const read = ask(args);
    on_their_way.set(path, read);
    const arrived = () => {
      if (on_their_way.get(path) === read) on_their_way.delete(path);
    };
    read.then(arrived, arrived);
    return read;
  };
}

// In the native host every service call travels as `native_request`; in a plain browser there
// is no adapter and the client uses the page's own fetch.
export function native_fetch_adapter(): FetchFunction | undefined {
  if (!is_native_host()) return undefined;
  const send = joined_reads((args) => native_invoke()("native_request", args));
  return async (path, init) => {
    if (typeof path !== "string" || !path.startsWith("/api/")) throw new Error(TEXT_PATH_INVALID);
    const signal = init.signal ?? undefined;
    if (signal?.aborted) throw cancelled();
    const args: Record<string, unknown> = { path, method: init.method ?? "GET" };
    if (init.body != null) args.body = JSON.parse(String(init.body));

    let answer: unknown;
    try {
      answer = await send(path, args);
    } catch (failure) {
      if (path_before_query(path) === "/api/status") {
        window.dispatchEvent(new Event(SESSION_UNVERIFIED_EVENT));
      }
      if (typeof failure === "string" && (path === "/api/login" || path === "/api/logout")) {
        answer = json_native_response(503, {
          error: path === "/api/login" ? TEXT_SIGN_IN_UNFINISHED : TEXT_SIGN_OUT_UNFINISHED,
        });
      } else {
        throw failure;
      }
    }
    const checked = native_response_from(answer);
    if (!checked || !a_fetch_could_answer(checked.status)) throw new Error("native_request answered no reply");

    const reply = await clear_for_reply(path, checked);
    if (signal?.aborted) throw cancelled();
    return reply;
  };
}
