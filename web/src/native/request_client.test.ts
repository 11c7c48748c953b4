import { afterEach, describe, expect, it, vi } from "vitest";
import { build_api_url, type FetchFunction, RequestClient } from "./request_client";
import type { RequestError } from "./request_error";

const json_reply = (status: number, body: unknown, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json", ...headers } });

function client_with(reply: () => Promise<Response>, options: { onSessionExpired?: () => void } = {}) {
  const fetchImpl = vi.fn<FetchFunction>(() => reply());
  return { request: RequestClient({ fetchImpl, ...options }), fetchImpl };
}

async function failure_of(promise: Promise<unknown>): Promise<RequestError> {
  try {
    await promise;
  } catch (error) {
    return error as RequestError;
  }
  throw new Error("expected a failure");
}

afterEach(() => {
  vi.useRealTimers();
});

describe("build_api_url", () => {
  it.each([
    ["", "/status", "/api/status"],
    ["", "/account/export?section=tasks&cursor=a%2Fb", "/api/account/export?section=tasks&cursor=a%2Fb"],
    ["https://api.example.com/", "/Me", "https://api.example.com/api/Me"],
    ["https://api.example.com", "/me", "https://api.example.com/api/me"],
  ])("origin %j with %s gives %s", (origin, path, url) => {
    expect(build_api_url(origin, path)).toBe(url);
  });

  it.each([
    ["/tasks/../me"],
    ["/tasks\\me"],
    ["/1tasks"],
    ["tasks"],
    ["/tasks#part"],
    ["/tasks?x=1#part"],
    ["/ta sks"],
  ])("refuses the path %j", (path) => {
    expect(() => build_api_url("", path)).toThrow("接口地址无效");
  });

  it.each([
    ["not a url", "服务连接地址无效"],
    ["http://api.example.com/", "服务连接必须使用有效的 HTTPS 地址"],
    ["https://user:pw@api.example.com/", "服务连接必须使用有效的 HTTPS 地址"],
    ["https://api.example.com/base/", "服务连接必须使用有效的 HTTPS 地址"],
    ["https://api.example.com/?q=1", "服务连接必须使用有效的 HTTPS 地址"],
    ["https://api.example.com/#f", "服务连接必须使用有效的 HTTPS 地址"],
  ])("refuses the origin %j", (origin, text) => {
    expect(() => build_api_url(origin, "/status")).toThrow(text);
  });
});

describe("RequestClient construction", () => {
  it.each([[0], [-1], [Number.NaN], [Number.POSITIVE_INFINITY], ["30000" as unknown as number]])(
    "refuses the time limit %j",
    (timeoutMs) => {
      expect(() => RequestClient({ timeoutMs })).toThrow("请求超时设置无效");
    },
  );

  it("checks the origin when it is built", () => {
    expect(() => RequestClient({ origin: "http://api.example.com/" })).toThrow("服务连接必须使用有效的 HTTPS 地址");
  });
});

describe("one call", () => {
  it("sends a GET without headers or body, and a POST of the body as JSON, refusing redirects", async () => {
    const { request, fetchImpl } = client_with(async () => json_reply(200, { ok: true }));
    await expect(request("/status")).resolves.toEqual({ ok: true });
    await request("/login", {});
    const [get_url, get_init] = fetchImpl.mock.calls[0];
    const [post_url, post_init] = fetchImpl.mock.calls[1];
    expect(get_url).toBe("/api/status");
    expect(get_init).toMatchObject({ method: "GET", redirect: "error", credentials: "same-origin" });
    expect(get_init.body).toBeUndefined();
    expect(get_init.headers).toBeUndefined();
    expect(post_url).toBe("/api/login");
    expect(post_init).toMatchObject({ method: "POST", body: "{}", headers: { "Content-Type": "application/json" } });
    expect(post_init.signal).toBeInstanceOf(AbortSignal);
  });

  it("sends credentials to a configured origin", async () => {
    const fetchImpl = vi.fn<FetchFunction>(async () => json_reply(200, {}));
    await RequestClient({ origin: "https://api.example.com/", fetchImpl })("/me");
    expect(fetchImpl.mock.calls[0][0]).toBe("https://api.example.com/api/me");
    expect(fetchImpl.mock.calls[0][1].credentials).toBe("include");
  });

  it("refuses a bad path without sending", async () => {
    const { request, fetchImpl } = client_with(async () => json_reply(200, {}));
    const failure = await failure_of(request("/tasks/../me", { a: 1 }));
    expect(failure).toMatchObject({ message: "接口地址无效", retryable: false, outcomeUnknown: false });
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  const draft_text = "暂未确认草稿是否保存，请保留当前填写内容，点击草稿提示旁的“重试”。";
  const task_text = "暂未收到提交结果，任务可能已成功提交。请先到“我的成果”查看，避免重复操作。";
  const other_text = "暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。";
  const broken = () => Promise.reject(new TypeError("network"));
  const not_json = async () => new Response("<html>bad gateway</html>", { status: 502 });

  it.each([
    ["/tool-draft", { x: 1 }, broken, draft_text, false, true],
    ["/tasks", { x: 1 }, broken, task_text, false, true],
    ["/tasks/retry", { x: 1 }, broken, task_text, false, true],
    ["/tasks?x=1", { x: 1 }, broken, other_text, false, true],
    ["/sms/register", { x: 1 }, not_json, other_text, false, true],
    ["/tasks", undefined, broken, "连接暂时中断，请检查网络后重试。", true, false],
    ["/status", undefined, not_json, "连接暂时中断，请检查网络后重试。", true, false],
  ])("a call to %s with body %j and no usable answer", async (path, body, reply, text, retryable, outcomeUnknown) => {
    const { request } = client_with(reply);
    const failure = await failure_of(request(path, body));
    expect(failure).toMatchObject({ message: text, retryable, outcomeUnknown });
    expect(failure.status).toBeUndefined();
    expect(failure.code).toBeUndefined();
  });

  it.each([
    ["GET with a 500", undefined, 500, { error: "服务忙", code: "BUSY", details: { a: 1 } }, "服务忙", true],
    ["POST with a 500", { x: 1 }, 500, { error: "服务忙", code: "BUSY", details: { a: 1 } }, "服务忙", false],
    ["GET with a 404 without error text", undefined, 404, { code: 5 }, "服务暂时无法完成操作，请稍后重试。", false],
    ["POST with a 409", { x: 1 }, 409, { error: "已被占用" }, "已被占用", false],
  ])("a %s rejects with the reply's error", async (_case, body, status, reply, text, retryable) => {
    const { request } = client_with(async () => json_reply(status, reply));
    const failure = await failure_of(request("/tasks", body));
    expect(failure).toMatchObject({ message: text, status, retryable, outcomeUnknown: false });
    const code = (reply as { code?: unknown }).code;
    expect(failure.code).toBe(typeof code === "string" ? code : undefined);
    expect(failure.details).toEqual((reply as { details?: unknown }).details);
  });

  it.each([
    ["/me", undefined, true],
    ["/login", { phone: "1" }, false],
    ["/sms/password/reset", { x: 1 }, false],
    ["/account/deletion/status?x=1", undefined, false],
    ["/sms/challenges", { purpose: "recover" }, false],
    ["/sms/challenges", { purpose: "login" }, false],
    ["/sms/challenges", { purpose: "bind" }, true],
    ["/sms/challenges", undefined, true],
  ])("a 401 on %s with %j raises session-expired: %s", async (path, body, expected) => {
    const onSessionExpired = vi.fn();
    const { request } = client_with(async () => json_reply(401, { error: "请先登录" }), { onSessionExpired });
    await expect(request(path, body)).rejects.toMatchObject({ status: 401, message: "请先登录" });
    expect(onSessionExpired).toHaveBeenCalledTimes(expected ? 1 : 0);
  });

  it("raises the window event session-expired by default", async () => {
    const heard = vi.fn();
    window.addEventListener("session-expired", heard);
    const request = RequestClient({ fetchImpl: async () => json_reply(401, {}) });
    await expect(request("/me")).rejects.toMatchObject({ status: 401 });
    window.removeEventListener("session-expired", heard);
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it.each([
    [undefined, "读取等待时间过长，请检查网络后重新加载。", true, false],
    [{ x: 1 }, task_text, false, true],
  ])(
    "at the time limit a call with body %j rejects and the request is aborted",
    async (body, text, retryable, outcomeUnknown) => {
      vi.useFakeTimers();
      let signal: AbortSignal | undefined;
      const request = RequestClient({
        timeoutMs: 1_000,
        fetchImpl: (_url, init) => {
          signal = init.signal ?? undefined;
          return new Promise(() => undefined);
        },
      });
      const outcome = failure_of(request("/tasks", body));
      await vi.advanceTimersByTimeAsync(999);
      expect(signal?.aborted).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect(await outcome).toMatchObject({ message: text, retryable, outcomeUnknown });
      expect(signal?.aborted).toBe(true);
    },
  );
});

describe("a read that brings the same reply again", () => {
  const record = (result: string) => ({ id: "t1", status: "completed", result });

  it("gives the value parsed before without parsing, and parses any other reply anew", async () => {
    const replies = [
      ["/task?id=t1", record("正文")],
      ["/task?id=t1", record("正文")],
      ["/tasks", [record("正文")]],
      ["/task?id=t1", record("正文")],
      ["/task?id=t1", record("改过的正文")],
      ["/task?id=t1", record("改过的正文")],
    ] as const;
    let at = 0;
    const { request } = client_with(async () => json_reply(200, replies[at][1]));
    const parse = vi.spyOn(JSON, "parse");
    const values: unknown[] = [];
    for (; at < replies.length; at += 1) values.push(await request(replies[at][0]));
    const parses = parse.mock.calls.length;
    parse.mockRestore();

    replies.forEach(([, reply], index) => expect(values[index]).toEqual(reply));
    expect(values[1]).toBe(values[0]);
    expect(values[3]).toBe(values[0]);
    expect(values[4]).not.toBe(values[0]);
    expect(values[5]).toBe(values[4]);
    // Parsed: the first read of t1, the task list, and the changed record.
    expect(parses).toBe(3);
  });

  it.each([
    ["the last byte", { n: "a1" }, { n: "a2" }],
    ["a byte within the first four", { n: 1 }, { n: 2 }],
    ["a byte in the middle of a long reply", { n: "x".repeat(999) + "a" + "x" }, { n: "x".repeat(999) + "b" + "x" }],
  ])("a reply that differs from the last in %s is read anew", async (_case, before, after) => {
    let reply: unknown = before;
    const { request } = client_with(async () => json_reply(200, reply));
    await request("/task?id=t1");
    reply = after;
    expect(await request("/task?id=t1")).toEqual(after);
  });

  it.each([
    ["a write", { x: 1 }, 200],
    ["a failed read", undefined, 500],
  ])("%s is parsed every time", async (_case, body, status) => {
    const { request } = client_with(async () => json_reply(status, { error: "服务忙", items: [] }));
    const first = await request("/tasks", body).catch((failure: RequestError) => failure.details ?? failure.message);
    const parse = vi.spyOn(JSON, "parse");
    await request("/tasks", body).catch(() => undefined);
    const parses = parse.mock.calls.length;
    parse.mockRestore();
    expect(first).toBeDefined();
    expect(parses).toBe(1);
  });

  it("keeps the last replies of a few paths only", async () => {
    const { request } = client_with(async () => json_reply(200, { items: [] }));
    const first = await request("/history?page=1");
    for (let page = 2; page <= 9; page += 1) await request(`/history?page=${page}`);
    expect(await request("/history?page=9")).toBe(await request("/history?page=9"));
    expect(await request("/history?page=1")).not.toBe(first);
  });
});

describe("download", () => {
  const docx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

  it("fetches the export of the encoded id and resolves with the file", async () => {
    const { request, fetchImpl } = client_with(
      async () => new Response("正文", { status: 200, headers: { "Content-Type": "text/plain; charset=utf-8" } }),
    );
    const file = await request.download("task 1/2", "txt");
    expect(await file.text()).toBe("正文");
    expect(fetchImpl.mock.calls[0][0]).toBe("/api/export?id=task%201%2F2&format=txt");
  });

  it.each([
    ["", "txt"],
    ["t1", "pdf"],
  ])("refuses id %j and format %j without sending", async (id, format) => {
    const { request, fetchImpl } = client_with(async () => json_reply(200, {}));
    await expect(request.download(id, format as "txt")).rejects.toThrow("导出参数无效");
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it("refuses a reply of the wrong type", async () => {
    const { request } = client_with(async () => json_reply(200, { error: "not a file" }));
    await expect(request.download("t1", "docx")).rejects.toThrow("未收到有效的导出文件，请重新登录后重试。");
  });

  it("accepts a Word file and reads a failed download's JSON error", async () => {
    const { request } = client_with(async () => new Response("PK", { status: 200, headers: { "Content-Type": docx } }));
    expect(await (await request.download("t1", "docx")).text()).toBe("PK");
    const refused = client_with(async () => json_reply(404, { error: "成果不存在" })).request;
    await expect(refused.download("t1", "docx")).rejects.toMatchObject({ message: "成果不存在", status: 404 });
  });
});
