import { RequestError } from "../native/request_error";
import type { CatalogSnapshot, WorkflowScope } from "../workflow/api/records";
import type { WorkflowApi } from "../workflow/api/workflow_api";
import type { ConversationApi } from "./conversation_api";
import type { ConversationDetail } from "./conversation_records";
import {
  drop_conversation_drafts,
  read_conversation_draft,
  read_invalidated_confirmations,
  read_pending_conversation_request,
  write_conversation_draft,
  type PendingConfirmation,
} from "./conversation_storage";
import { ConversationSession } from "./conversation_session";
import { DETAIL_POLL_MS } from "./page_reads";
import { TEXT_SEND_PENDING, TEXT_UNSETTLED } from "./session_texts";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

const ACCOUNT = "acc-1";
const unknown = () => new RequestError("网络中断", { retryable: false, outcomeUnknown: true });
const refused = (message = "服务拒绝") =>
  new RequestError(message, { status: 400, retryable: false, outcomeUnknown: false });

const scope = {
  profileId: "store-1",
  platformAccountId: "dy-1",
  profileName: "演示门店",
  platform: "douyin",
  profile: {},
} as WorkflowScope;
const catalog: CatalogSnapshot = {
  scopes: [scope],
  tools: [],
  billingBasis: "points",
  balances: { serviceRemaining: {} },
  library: true,
};

function detail(id = "c1", extra: Partial<ConversationDetail> = {}): ConversationDetail {
  return {
    id,
    title: "会话",
    profileId: "store-1",
    platformAccountId: "dy-1",
    messages: [{ id: "u1", role: "user", text: "做3条选题" }],
    tasks: [],
    ...extra,
  };
}

function fakes() {
  const api = {
    list: vi.fn<ConversationApi["list"]>(async () => []),
    create: vi.fn<ConversationApi["create"]>(async () => "c-new"),
    detail: vi.fn<ConversationApi["detail"]>(async (id) => detail(id)),
    message: vi.fn<ConversationApi["message"]>(async () => undefined),
    execute: vi.fn<ConversationApi["execute"]>(async () => ({ status: "created", reason: "", missingFields: [] })),
  };
  const workflows = {
    catalog: vi.fn<WorkflowApi["catalog"]>(async () => catalog),
    create: vi.fn<WorkflowApi["create"]>(),
    task: vi.fn<WorkflowApi["task"]>(),
    workflow: vi.fn<WorkflowApi["workflow"]>(),
    action: vi.fn<WorkflowApi["action"]>(),
    saveProfile: vi.fn<WorkflowApi["saveProfile"]>(async () => scope),
    activatePositioning: vi.fn<WorkflowApi["activatePositioning"]>(async () => scope),
  };
  const navigate = vi.fn();
  return { api, workflows, navigate };
}

function session_at(path: string, f = fakes()) {
  const session = new ConversationSession(
    ACCOUNT,
    f.api,
    f.workflows,
    { navigate: f.navigate, onDraftChange: () => undefined, openAll: () => undefined },
    path,
  );
  return { session, ...f };
}

afterEach(() => {
  drop_conversation_drafts(ACCOUNT);
  sessionStorage.clear();
});

describe("a follow-up message and its pending record", () => {
  async function open(f = fakes()): Promise<ReturnType<typeof session_at>> {
    const opened = session_at("/conversations/c1", f);
    opened.session.open_thread("c1");
    await vi.waitFor(() => expect(opened.session.get().detail?.id).toBe("c1"), { timeout: HANG_LIMIT_MS });
    return opened;
  }

  it.each<[string, () => Promise<void>, string, boolean, string]>([
    ["success", async () => undefined, "success", false, ""],
    ["unknown outcome", async () => Promise.reject(unknown()), "unknown", true, "网络中断 请保留原文，按原请求核对。"],
    ["known failure", async () => Promise.reject(refused()), "failed", false, "服务拒绝"],
  ])("%s", async (_name, reply, status, kept, error) => {
    const f = fakes();
    f.api.message.mockImplementationOnce(reply);
    const { session } = await open(f);
    session.set_follow_text("c1", "再来两条");
    const outcome = await session.send_message("再来两条", "c1", { composerDraftRaw: "再来两条" });
    session.close();
    expect(outcome.status).toBe(status);
    expect(read_pending_conversation_request(ACCOUNT, "send") !== undefined).toBe(kept);
    expect(session.get().recheckOffered).toBe(kept);
    expect(session.get().actionError).toBe(error);
    // Only a plain message that went through empties its composer.
    expect(read_conversation_draft(ACCOUNT, "c1")).toBe(status === "success" ? "" : "再来两条");
  });

  it("a message accepted whose detail read failed counts as unknown", async () => {
    const f = fakes();
    const { session } = await open(f);
    f.api.detail.mockRejectedValueOnce(refused("读取失败"));
    expect((await session.send_message("再来", "c1")).status).toBe("unknown");
    session.close();
    expect(read_pending_conversation_request(ACCOUNT, "send")?.text).toBe("再来");
  });

  it("after a reload the re-check is offered at once and sends the same request id", async () => {
    const f = fakes();
    f.api.message.mockRejectedValueOnce(unknown());
    const first = await open(f);
    await first.session.send_message("再来两条", "c1");
    first.session.close();
    const firstId = f.api.message.mock.calls[0][0].requestId;

    const again = await open(fakes());
    expect(again.session.get().actionError).toBe(TEXT_UNSETTLED);
    expect(again.session.get().recheckOffered).toBe(true);
    expect((await again.session.send_message("别的话", "c1")).status).toBe("failed");
    expect(again.session.get().actionError).toBe(TEXT_SEND_PENDING);
    await again.session.recheck();
    again.session.close();
    expect(again.api.message).toHaveBeenCalledTimes(1);
    expect(again.api.message.mock.calls[0][0]).toMatchObject({
      requestId: firstId,
      text: "再来两条",
      conversationId: "c1",
    });
    expect(read_pending_conversation_request(ACCOUNT, "send")).toBeUndefined();
  });
});

describe("a first message from the front door", () => {
  async function front(f = fakes()) {
    const opened = session_at("/conversations/", f);
    await opened.session.load_catalog();
    return opened;
  }

  it("a creation whose outcome is unknown is re-checked with the same creation request id", async () => {
    const f = fakes();
    f.api.create.mockRejectedValueOnce(unknown());
    const { session } = await front(f);
    await session.send_message("做3条选题", undefined, { composerDraftRaw: "做3条选题" });
    await session.recheck();
    session.close();
    expect(f.api.create).toHaveBeenCalledTimes(2);
    expect(f.api.create.mock.calls[1][0]).toEqual(f.api.create.mock.calls[0][0]);
    expect(f.api.message.mock.calls[0][0]).toMatchObject({ conversationId: "c-new", text: "做3条选题" });
    expect(f.navigate).toHaveBeenCalledWith("/conversations/c-new");
  });

  it("a known failure of the message forgets the record; the next send creates anew", async () => {
    const f = fakes();
    f.api.message.mockRejectedValueOnce(refused());
    const { session } = await front(f);
    write_conversation_draft(ACCOUNT, undefined, "做3条选题");
    await session.send_message("做3条选题", undefined, { composerDraftRaw: "做3条选题" });
    expect(read_pending_conversation_request(ACCOUNT, "send")).toBeUndefined();
    expect(read_conversation_draft(ACCOUNT)).toBe("做3条选题");
    await session.send_message("做3条选题", undefined);
    session.close();
    expect(f.api.create.mock.calls[1][0].requestId).not.toBe(f.api.create.mock.calls[0][0].requestId);
  });

  it("without a chosen scope nothing is sent", async () => {
    const f = fakes();
    f.workflows.catalog.mockResolvedValueOnce({ ...catalog, scopes: [] });
    const { session } = await front(f);
    await session.send_message("做3条选题");
    session.close();
    expect(session.get().actionError).toBe("请先选择已授权的门店与平台账号。");
    expect(f.api.create).not.toHaveBeenCalled();
  });
});

describe("a task start", () => {
  const body = {
    conversationId: "c1",
    toolId: "M04-01",
    mode: "workflow",
    input: {},
    parameters: { count: 3 },
    messageId: "u1",
    requestId: "r-1",
  };

  it("an unknown outcome keeps the body; the re-check repeats it; a created task ends it", async () => {
    const f = fakes();
    f.api.execute.mockRejectedValueOnce(unknown());
    const { session } = session_at("/conversations/c1", f);
    session.open_thread("c1");
    await session.execute(body);
    expect(session.get().actionError).toBe("网络中断 请按原请求核对，避免重复生成。");
    expect(read_pending_conversation_request(ACCOUNT, "execute")).toEqual(body);
    expect((await session.send_message("另一句", "c1")).status).toBe("failed");
    await session.recheck();
    session.close();
    expect(f.api.execute.mock.calls.map((call) => call[0])).toEqual([body, body]);
    expect(read_pending_conversation_request(ACCOUNT, "execute")).toBeUndefined();
  });

  it("needs_input ends the record and names the missing fields with the count hint", async () => {
    const f = fakes();
    f.api.execute.mockResolvedValueOnce({ status: "needs_input", reason: "还缺资料：", missingFields: ["count"] });
    const { session } = session_at("/conversations/c1", f);
    session.open_thread("c1");
    await session.execute(body);
    session.close();
    expect(session.get().actionError).toBe(
      "还缺资料： 选题数量 请在下方重新发送一条只包含唯一选题数量的完整需求，例如“做3条短视频选题”。",
    );
    expect(read_pending_conversation_request(ACCOUNT, "execute")).toBeUndefined();
  });
});

describe("a confirmation", () => {
  const record: PendingConfirmation = {
    kind: "profile",
    conversationId: "c1",
    replyToMessageId: "u1",
    messageRequestId: "m-1",
    answer: { key: "profile_confirmation", value: true },
    text: "已确认门店资料",
    body: { profileId: "store-1", platformAccountId: "dy-1", expectedVersion: 1, idem: "i-1", profile: {} },
  };

  it("a save whose outcome is unknown is re-checked with the same idem, then the reply with its request id", async () => {
    const f = fakes();
    f.workflows.saveProfile.mockRejectedValueOnce(unknown());
    const { session } = session_at("/conversations/c1", f);
    session.open_thread("c1");
    await session.confirm_then_answer(record);
    expect(session.get().actionError).toBe("网络中断 请按原请求核对，避免重复保存。");
    expect(read_pending_conversation_request(ACCOUNT, "confirmation")).toEqual(record);
    await session.recheck();
    session.close();
    expect(f.workflows.saveProfile.mock.calls.map((call) => call[0].idem)).toEqual(["i-1", "i-1"]);
    expect(f.api.message.mock.calls[0][0]).toMatchObject({ requestId: "m-1", replyToMessageId: "u1" });
    expect(read_pending_conversation_request(ACCOUNT, "confirmation")).toBeUndefined();
  });

  it("a reply refused after the save marks the question invalidated", async () => {
    const f = fakes();
    f.api.message.mockRejectedValueOnce(refused("追问已变化"));
    const { session } = session_at("/conversations/c1", f);
    session.open_thread("c1");
    await vi.waitFor(() => expect(session.get().detail).not.toBeNull(), { timeout: HANG_LIMIT_MS });
    await session.confirm_then_answer(record);
    session.close();
    expect(session.get().actionError).toBe("门店资料已保存，但原聊天追问已变化。已刷新原会话，请按最新问题继续。");
    expect(read_invalidated_confirmations(ACCOUNT)).toEqual({ "c1:u1": "profile" });
    expect(read_pending_conversation_request(ACCOUNT, "confirmation")).toBeUndefined();
  });
});

describe("the open thread's poll", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each<[string, ConversationDetail, number]>([
    ["an unchanged reply notifies no one", detail("c1"), 0],
    ["a new message notifies once", detail("c1", { messages: [{ id: "a1", role: "assistant", text: "好的" }] }), 1],
  ])("%s", async (_name, next, notifications) => {
    vi.useFakeTimers();
    const f = fakes();
    const { session } = session_at("/conversations/c1", f);
    session.open_thread("c1");
    await vi.advanceTimersByTimeAsync(0);
    expect(session.get().detail).toEqual(detail("c1"));
    const shown = session.get();
    const listener = vi.fn();
    session.subscribe(listener);
    f.api.detail.mockResolvedValue(next);
    await vi.advanceTimersByTimeAsync(DETAIL_POLL_MS);
    session.close();
    expect(f.api.detail).toHaveBeenCalledTimes(2);
    expect(listener).toHaveBeenCalledTimes(notifications);
    expect(session.get() === shown).toBe(notifications === 0);
    expect(session.get().detail).toEqual(next);
  });
});
