// @vitest-environment node
import { ConsentStore } from "../privacy/consent_store";
import type { ClientRequestFunction } from "../native/request_client";
import { make_shell_requests } from "./shell_requests";
import { ReplyDropped } from "./store/scoped_requests";
import { SnapshotSequence } from "./snapshot_sequence";

function setup(options: { allowed?: boolean; consent?: unknown; signingOut?: () => Promise<boolean> | null } = {}) {
  const sent: Array<[string, unknown]> = [];
  const service = Object.assign(
    vi.fn(async (path: string, body?: unknown) => {
      sent.push([path, body]);
      if (path === "/ai-consent") return options.consent ?? { state: "withdrawn" };
      return { ok: true };
    }),
    { download: vi.fn() },
  ) as unknown as ClientRequestFunction;
  const store = ConsentStore(
    () => "account-1",
    () => undefined,
  );
  const hooks = {
    allowed: () => options.allowed ?? true,
    store,
    onConsentNeeded: vi.fn(),
    onGuidedConsentNeeded: vi.fn(),
    onAccountGone: vi.fn(),
    signingOut: options.signingOut ?? (() => null),
  };
  const requests = make_shell_requests({ service_request: service, long_service_request: service }, hooks);
  return { sent, hooks, requests };
}

describe("shell request layers", () => {
  it("a task without current AI consent is refused before it is sent", async () => {
    const { sent, hooks, requests } = setup();
    await requests.shell_request("/ai-consent");
    await expect(requests.shell_request("/tasks", { moduleId: "P01" })).rejects.toMatchObject({
      code: "AI_CONSENT_REQUIRED",
      outcomeUnknown: false,
      retryable: false,
    });
    expect(sent.map(([path]) => path)).toEqual(["/ai-consent"]);
    expect(hooks.onConsentNeeded).toHaveBeenCalledWith(false);
    await requests.shell_request("/tasks");
    expect(sent.map(([path]) => path)).toEqual(["/ai-consent", "/tasks"]);
  });

  it("with current consent the task is sent", async () => {
    const { sent, requests } = setup({
      consent: { state: "accepted", acceptedVersion: "v2", notice: { version: "v2" } },
    });
    await requests.shell_request("/ai-consent");
    await requests.shell_request("/tasks", { moduleId: "P01" });
    expect(sent.at(-1)).toEqual(["/tasks", { moduleId: "P01" }]);
  });

  it("the deletion guard is the outermost layer: after access stopped nothing is sent, not even /status", async () => {
    const { sent, hooks, requests } = setup({ allowed: false });
    await expect(requests.shell_request("/status")).rejects.toMatchObject({
      message: "账号访问已停止，本次操作未发送。",
      code: "ACCOUNT_DELETION_PENDING",
    });
    await expect(requests.shell_request("/tasks", {})).rejects.toMatchObject({ code: "ACCOUNT_DELETION_PENDING" });
    expect(sent).toEqual([]);
    expect(hooks.onConsentNeeded).not.toHaveBeenCalled();
  });

  it.each([
    ["continue", true],
    ["select_script", true],
    ["cancel", false],
  ])("a guided %s action without consent is refused: %s", async (action, refused) => {
    const { sent, hooks, requests } = setup();
    const call = requests.guided_request("/prompt-r1/workflow/action", { action });
    if (refused) {
      await expect(call).rejects.toMatchObject({
        message: "请先阅读并明确同意当前 AI 使用说明。",
        code: "AI_CONSENT_REQUIRED",
      });
      expect(sent).toEqual([]);
      expect(hooks.onGuidedConsentNeeded).toHaveBeenCalled();
    } else {
      await call;
      expect(sent).toHaveLength(1);
    }
  });

  it("keeps the client's download", () => {
    const { requests } = setup();
    expect(typeof requests.shell_request.download).toBe("function");
    expect(typeof requests.guided_request.download).toBe("function");
  });
});

describe("snapshot order", () => {
  it("an older reply arriving after a newer one is not applied", () => {
    const sequence = new SnapshotSequence();
    const first = sequence.issue();
    const second = sequence.issue();
    expect(sequence.accept(second)).toBe(true);
    expect(sequence.accept(first)).toBe(false);
  });

  it("a reply issued before a drop never brings the account back", () => {
    const sequence = new SnapshotSequence();
    const before = sequence.issue();
    sequence.drop();
    expect(sequence.accept(before)).toBe(false);
    expect(sequence.accept(sequence.issue())).toBe(true);
  });
});

describe("while the sign-out's /logout is on its way", () => {
  // A sign-out the test settles: whether it signed the account out.
  function signing_out() {
    let settle: (signedOut: boolean) => void = () => undefined;
    let pending: Promise<boolean> | null = new Promise<boolean>((resolve) => (settle = resolve));
    const end = (signedOut: boolean) => {
      pending = null;
      settle(signedOut);
    };
    return { signingOut: () => pending, end };
  }

  it("a call waits unsent, and goes out as asked when the sign-out failed", async () => {
    const sign_out = signing_out();
    const { sent, requests } = setup({ signingOut: sign_out.signingOut });
    const reply = requests.shell_request("/me");
    const download = requests.shell_request.download("t-1", "txt");
    await Promise.resolve();
    expect(sent).toEqual([]);
    sign_out.end(false);
    await expect(reply).resolves.toEqual({ ok: true });
    await download;
    expect(sent).toEqual([["/me", undefined]]);
    await requests.shell_request("/tasks");
    expect(sent.at(-1)).toEqual(["/tasks", undefined]);
  });

  it("a call is dropped unsent once the sign-out went through", async () => {
    const sign_out = signing_out();
    const { sent, requests } = setup({ signingOut: sign_out.signingOut });
    const reply = requests.shell_request("/tasks");
    const long_reply = requests.long_shell_request("/learning");
    sign_out.end(true);
    await expect(reply).rejects.toBeInstanceOf(ReplyDropped);
    await expect(long_reply).rejects.toBeInstanceOf(ReplyDropped);
    expect(sent).toEqual([]);
  });
});
