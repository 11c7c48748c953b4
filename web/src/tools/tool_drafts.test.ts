// @vitest-environment node
import { RequestError } from "../native/request_error";
import { draft_conflicts_with_prefill, type ToolField } from "./tool_fields";
import { ToolDraftBook, TEXT_SEED_REFUSED } from "./tool_drafts";

const FIELDS: ToolField[] = [
  { name: "topic", label: "视频主题" },
  { name: "platform", label: "平台", options: ["抖音"] },
  { name: "notes", label: "补充", required: false },
];

type Call = { path: string; body?: unknown; settle: (reply: unknown) => void; fail: (error: unknown) => void };

function harness() {
  const calls: Call[] = [];
  const errors: string[] = [];
  const clipboard: string[] = [];
  const request = (path: string, body?: unknown) =>
    new Promise((settle, fail) => calls.push({ path, body, settle, fail }));
  const book = new ToolDraftBook({
    request: () => request,
    setPageError: (text) => errors.push(text),
    writeClipboard: async (text) => {
      clipboard.push(text);
    },
  });
  book.set_account("a1");
  const open = (toolId = "P08", seed = null as Parameters<typeof book.select>[0]["seed"]) =>
    book.select({ accountId: "a1", profileId: "pr1", toolId, fields: FIELDS, seed });
  const flush = () => vi.advanceTimersByTimeAsync(0);
  return { book, calls, errors, clipboard, open, flush };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the tool drafts", () => {
  it("reads the draft, lays it over the single-option defaults and saves 600 ms after the last edit", async () => {
    const { book, calls, open, flush } = harness();
    open();
    expect(book.snapshot()).toMatchObject({ ready: false, status: "正在读取草稿…" });
    expect(calls[0].path).toBe("/tool-draft?profileId=pr1&moduleId=P08");
    calls[0].settle({ input: { topic: "旧" }, sourceId: null, version: 3 });
    await flush();
    expect(book.snapshot()).toMatchObject({
      ready: true,
      input: { platform: "抖音", topic: "旧" },
      status: "草稿已保存",
    });

    book.set_input((values) => ({ ...values, topic: "新1" }));
    await vi.advanceTimersByTimeAsync(400);
    book.set_input((values) => ({ ...values, topic: "新2" }));
    await vi.advanceTimersByTimeAsync(599);
    expect(calls).toHaveLength(1);
    expect(book.snapshot().status).toBe("正在保存草稿…");
    await vi.advanceTimersByTimeAsync(1);
    expect(calls[1]).toMatchObject({
      path: "/tool-draft",
      body: {
        profileId: "pr1",
        moduleId: "P08",
        input: { platform: "抖音", topic: "新2" },
        sourceId: null,
        version: 3,
      },
    });

    // An edit made during the save goes out in a second request right after it.
    book.set_input((values) => ({ ...values, notes: "补" }));
    calls[1].settle({ version: 4 });
    await flush();
    expect(calls).toHaveLength(3);
    expect(calls[2].body).toMatchObject({ input: { notes: "补" }, version: 4 });
    calls[2].settle({ version: 5 });
    await flush();
    expect(book.snapshot().status).toBe("草稿已保存");
    expect(book.has_unsaved()).toBe(false);
  });

  it("saves the waiting edits at once when another tool opens", async () => {
    const { book, calls, open, flush } = harness();
    open("P08");
    calls[0].settle(null);
    await flush();
    expect(book.snapshot().status).toBe("填写后自动保存");
    book.set_input({ topic: "待存" });
    open("P09");
    await flush();
    const save = calls.find((call) => call.path === "/tool-draft");
    expect(save?.body).toMatchObject({ moduleId: "P08", input: { topic: "待存" }, version: 0 });
    expect(calls.map((call) => call.path)).toContain("/tool-draft?profileId=pr1&moduleId=P09");
  });

  it.each([
    ["a refusal naming another device", "草稿已在另一台设备更新，请刷新后再改。", "复制当前内容并读取最新草稿"],
    ["an unknown outcome", "暂未确认草稿是否保存，请保留当前填写内容，点击草稿提示旁的“重试”。", "重试"],
  ])("a save failing with %s keeps the text and offers its retry", async (_name, message, label) => {
    const { book, calls, errors, clipboard, open, flush } = harness();
    open();
    calls[0].settle({ input: {}, sourceId: null, version: 1 });
    await flush();
    book.set_input((values) => ({ ...values, topic: "我的文字" }));
    const flushed = book.flush().catch((failure: Error) => failure.message);
    await flush();
    calls[1].fail(new RequestError(message, { status: 409, retryable: false, outcomeUnknown: false }));
    expect(await flushed).toBe(message);
    expect(errors.at(-1)).toBe("草稿尚未保存：" + message);
    expect(book.snapshot()).toMatchObject({ status: "草稿尚未保存", retryLabel: label, offersRetry: true });
    // Nothing more is sent while the error stands.
    await expect(book.flush()).rejects.toThrow(message);
    expect(calls).toHaveLength(2);

    const retried = book.retry();
    await flush();
    if (label === "重试") {
      expect(calls[2]).toMatchObject({ path: "/tool-draft", body: { input: { topic: "我的文字" } } });
      calls[2].settle({ version: 2 });
      await retried;
      expect(book.snapshot().status).toBe("草稿已保存");
      expect(clipboard).toEqual([]);
    } else {
      expect(clipboard).toEqual(["视频主题：我的文字\n\n平台：抖音"]);
      expect(calls[2].path).toBe("/tool-draft?profileId=pr1&moduleId=P08");
      calls[2].settle({ input: { topic: "别处的文字" }, sourceId: null, version: 7 });
      await retried;
      expect(book.snapshot()).toMatchObject({ input: { topic: "别处的文字" }, status: "草稿已保存" });
    }
    expect(errors.at(-1)).toBe("");
  });

  it("refuses a hand-over whose expected version is no longer the draft's", async () => {
    const { book, calls, errors, open, flush } = harness();
    open("P08", {
      nonce: "n1",
      profileId: "pr1",
      moduleId: "P08",
      input: { topic: "带入" },
      sourceId: "t1",
      expectedVersion: 2,
    });
    calls[0].settle({ input: { topic: "最新" }, sourceId: null, version: 3 });
    await flush();
    expect(errors.at(-1)).toBe(TEXT_SEED_REFUSED);
    expect(book.snapshot()).toMatchObject({
      input: { topic: "最新" },
      status: "本次带入已取消，当前显示最新草稿",
      offersRetry: false,
    });
  });

  it("applies a hand-over once and saves it as an edit", async () => {
    const { book, calls, open, flush } = harness();
    const seed = {
      nonce: "n2",
      profileId: "pr1",
      moduleId: "P08",
      input: { topic: "带入" },
      sourceId: "t1",
      expectedVersion: 3,
    };
    open("P08", seed);
    calls[0].settle({ input: { topic: "最新" }, sourceId: null, version: 3 });
    await flush();
    expect(book.snapshot()).toMatchObject({ input: { platform: "抖音", topic: "带入" }, sourceId: "t1" });
    await vi.advanceTimersByTimeAsync(600);
    expect(calls[1].body).toMatchObject({ input: { topic: "带入" }, sourceId: "t1", version: 3 });
  });

  it("stops saving a former account's draft", async () => {
    const { book, calls, open, flush } = harness();
    open();
    calls[0].settle(null);
    await flush();
    book.set_input({ topic: "旧账号" });
    book.set_account("a2");
    await expect(book.flush(true)).rejects.toThrow("登录账号已变更，已停止保存旧账号草稿");
    expect(calls).toHaveLength(1);
  });

  it("shows a failed read and reads again on retry", async () => {
    const { book, calls, errors, open, flush } = harness();
    open();
    calls[0].fail(new RequestError("连接暂时中断，请检查网络后重试。", { retryable: true, outcomeUnknown: false }));
    await flush();
    expect(errors.at(-1)).toBe("无法读取草稿：连接暂时中断，请检查网络后重试。");
    expect(book.snapshot()).toMatchObject({ ready: false, status: "草稿读取失败", offersRetry: true });
    book.set_input({ topic: "不被接受" });
    const retried = book.retry();
    await flush();
    calls[1].settle({ input: { topic: "已读" }, version: 1 });
    await retried;
    expect(book.snapshot()).toMatchObject({ ready: true, input: { topic: "已读" } });
  });
});

describe("whether a hand-over would replace a draft's own content", () => {
  it.each([
    ["an empty draft", { input: {}, sourceId: null }, { topic: "带入" }, "t1", false],
    ["a draft of only defaults", { input: { platform: "抖音" }, sourceId: null }, { topic: "带入" }, "t1", false],
    ["a draft with own text", { input: { topic: "自己写的" } }, { topic: "带入" }, "t1", true],
    [
      "the same content",
      { input: { platform: "抖音", topic: "带入" }, sourceId: "t1" },
      { topic: "带入" },
      "t1",
      false,
    ],
    [
      "a draft from another result",
      { input: { platform: "抖音", topic: "带入" }, sourceId: "t0" },
      { topic: "带入" },
      "t1",
      true,
    ],
  ])("%s: %s", (_name, stored, prefill, source, conflicts) => {
    expect(draft_conflicts_with_prefill({ sourceId: null, ...stored } as never, prefill, source, FIELDS)).toBe(
      conflicts,
    );
  });
});
