import {
  clear_draft_if_unchanged,
  conversation_draft_key,
  conversation_pending_key,
  drop_conversation_drafts,
  has_unsent_conversation_text,
  keep_latest_invalidated,
  read_conversation_draft,
  read_invalidated_confirmations,
  read_pending_conversation_request,
  store_pending_conversation_request,
  write_conversation_draft,
} from "./conversation_storage";

afterEach(() => {
  drop_conversation_drafts("a:1/x");
  drop_conversation_drafts("acc");
  sessionStorage.clear();
  vi.restoreAllMocks();
});

describe("drafts", () => {
  it("encode the account and conversation ids in the key; pending keys keep the account id as it is", () => {
    expect(conversation_draft_key("a:1/x", "c:2/y")).toBe("selvane-conversation-draft:a%3A1%2Fx:c%3A2%2Fy");
    expect(conversation_draft_key("a:1/x")).toBe("selvane-conversation-draft:a%3A1%2Fx:home");
    expect(conversation_pending_key("a:1/x", "send")).toBe("selvane-conversation-pending:a:1/x:send");
  });

  it("an empty text removes the draft from memory and storage; spaces are kept but are not unsent text", () => {
    write_conversation_draft("acc", "c1", "你好");
    expect(sessionStorage.getItem(conversation_draft_key("acc", "c1"))).toBe("你好");
    expect(has_unsent_conversation_text("acc")).toBe(true);
    write_conversation_draft("acc", "c1", "");
    expect(sessionStorage.getItem(conversation_draft_key("acc", "c1"))).toBeNull();
    expect(read_conversation_draft("acc", "c1")).toBe("");
    write_conversation_draft("acc", undefined, "   ");
    expect(read_conversation_draft("acc")).toBe("   ");
    expect(has_unsent_conversation_text("acc")).toBe(false);
  });

  it("a draft stored by an earlier page life (a reload) is read from storage", () => {
    sessionStorage.setItem(conversation_draft_key("acc"), "上次没发的");
    expect(read_conversation_draft("acc")).toBe("上次没发的");
    expect(has_unsent_conversation_text("acc")).toBe(true);
    expect(has_unsent_conversation_text("other")).toBe(false);
  });

  it("with a failing storage the draft lives in memory for the page life", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    write_conversation_draft("acc", "c1", "仍在");
    expect(read_conversation_draft("acc", "c1")).toBe("仍在");
    expect(has_unsent_conversation_text("acc")).toBe(true);
  });

  it("clear_draft_if_unchanged keeps a text that changed by one character", () => {
    write_conversation_draft("acc", undefined, "做3条选题");
    expect(clear_draft_if_unchanged("acc", undefined, "做3条选")).toBe(false);
    expect(read_conversation_draft("acc")).toBe("做3条选题");
    expect(clear_draft_if_unchanged("acc", undefined, "做3条选题")).toBe(true);
    expect(read_conversation_draft("acc")).toBe("");
  });

  it("the sign-out drop forgets every composer text of that account only", () => {
    write_conversation_draft("acc", undefined, "首页");
    write_conversation_draft("acc", "c1", "会话");
    write_conversation_draft("a:1/x", "c1", "别人的");
    drop_conversation_drafts("acc");
    expect(has_unsent_conversation_text("acc")).toBe(false);
    expect(read_conversation_draft("acc", "c1")).toBe("");
    expect(read_conversation_draft("a:1/x", "c1")).toBe("别人的");
  });
});

describe("pending records", () => {
  const send = {
    originPath: "/conversations/",
    scopeKey: "s:p",
    text: "t",
    createRequestId: "c",
    messageRequestId: "m",
  };
  const confirmation = {
    kind: "profile",
    conversationId: "c1",
    replyToMessageId: "u1",
    messageRequestId: "m",
    answer: { key: "profile_confirmation", value: true },
    text: "已确认门店资料",
    body: { idem: "i" },
  };

  it.each([
    ["send", send, true],
    ["send", { ...send, createRequestId: undefined }, false],
    ["execute", { requestId: "r", conversationId: "c", toolId: "M04-01" }, true],
    ["execute", { requestId: "r", conversationId: "c" }, false],
    ["confirmation", confirmation, true],
    ["confirmation", { ...confirmation, kind: "other" }, false],
    ["confirmation", { ...confirmation, body: {} }, false],
    ["send", [send], false],
  ] as const)("%s %j is read back: %s", (kind, record, valid) => {
    sessionStorage.setItem(conversation_pending_key("acc", kind), JSON.stringify(record));
    expect(read_pending_conversation_request("acc", kind) !== undefined).toBe(valid);
  });

  it("a record written is read back as stored and removed with nothing", () => {
    store_pending_conversation_request("acc", "send", send);
    expect(read_pending_conversation_request("acc", "send")).toEqual(send);
    store_pending_conversation_request("acc", "send", undefined);
    expect(sessionStorage.getItem(conversation_pending_key("acc", "send"))).toBeNull();
    sessionStorage.setItem(conversation_pending_key("acc", "send"), "{not json");
    expect(read_pending_conversation_request("acc", "send")).toBeUndefined();
  });
});

describe("invalidated confirmations", () => {
  const key = "selvane-conversation-invalidated-confirmation:acc";

  it.each([
    ["[]", {}],
    ["null", {}],
    ["not json", {}],
    [
      JSON.stringify({ "c1:u1": "profile", nocolon: "profile", "c1:u2": "other", "c2:u3": "positioning" }),
      { "c1:u1": "profile", "c2:u3": "positioning" },
    ],
  ])("%s reads as %j", (stored, expected) => {
    sessionStorage.setItem(key, stored);
    expect(read_invalidated_confirmations("acc")).toEqual(expected);
  });

  it("keeps only the latest user message's entry of a conversation", () => {
    const map = { "c1:u1": "profile", "c1:u2": "positioning", "c2:u1": "profile" } as const;
    expect(keep_latest_invalidated(map, "c1", "u2")).toEqual({ "c1:u2": "positioning", "c2:u1": "profile" });
  });
});
