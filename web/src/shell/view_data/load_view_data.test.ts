import { create_test_shell } from "../testing/ShellTestProvider";
import { is_reply_dropped } from "../store";

const accountA = { account: { id: "a", username: "1", name: "甲", role: "teacher" }, modules: [], profiles: [] };
const accountB = { account: { id: "b", username: "2", name: "乙", role: "teacher" }, modules: [], profiles: [] };

// A service whose /learning answer waits until the test releases it.
function held_learning() {
  let release: (reply: unknown) => void = () => undefined;
  let me: unknown = accountB;
  const request = vi.fn((path: string) => {
    if (path === "/learning") return new Promise((resolve) => (release = resolve));
    if (path === "/me") return Promise.resolve(me);
    return Promise.resolve({});
  });
  return { request, release: (reply: unknown) => release(reply), setMe: (next: unknown) => (me = next) };
}

describe("view data belongs to the account that asked", () => {
  it("a /learning reply of account A arriving after sign-out is never stored for account B", async () => {
    const service = held_learning();
    const shell = create_test_shell({ account: accountA, request: service.request });
    const loading = shell.operations.load_view_data("learn");
    expect(service.request.mock.calls.map(([path]) => path)).toContain("/learning");

    shell.forgetAccount(false);
    await shell.reloadAccount();
    expect(shell.state.get().snapshot?.account.id).toBe("b");

    service.release({ courses: ["甲的课程"] });
    await loading;
    expect(shell.state.get().records.learning).toBeNull();
    expect(shell.state.get().pageError).toBe("");
  });

  it("the same reply is stored while the account that asked is still signed in", async () => {
    const service = held_learning();
    const shell = create_test_shell({ account: accountA, request: service.request });
    const loading = shell.operations.load_view_data("learn");
    service.release({ courses: ["甲的课程"] });
    await loading;
    expect(shell.state.get().records.learning).toEqual({ courses: ["甲的课程"] });
  });

  it("a view's own call is dropped when its reply comes back for another account or a removed shell", async () => {
    const service = held_learning();
    const shell = create_test_shell({ account: accountA, request: service.request });
    const afterSignOut = shell.requests.shell_request("/learning").catch((failure: unknown) => failure);
    shell.forgetAccount(false);
    service.release({});
    expect(is_reply_dropped(await afterSignOut)).toBe(true);

    const other = create_test_shell({ account: accountA, request: service.request });
    const afterRemoval = other.requests.shell_request("/learning").catch((failure: unknown) => failure);
    other.marks.removed = true;
    service.release({});
    expect(is_reply_dropped(await afterRemoval)).toBe(true);
  });
});

describe("the management desk's reads", () => {
  const operator = { ...accountA, account: { ...accountA.account, role: "operations" } };

  // A service whose /management answer waits until the test settles it.
  function held_management() {
    let settle: { resolve: (reply: unknown) => void; reject: (failure: unknown) => void } | null = null;
    const request = vi.fn((path: string) => {
      if (path === "/management") return new Promise((resolve, reject) => (settle = { resolve, reject }));
      if (path === "/learning") return Promise.resolve({ courses: ["课程"] });
      return Promise.resolve(operator);
    });
    const sent = () => request.mock.calls.map(([path]) => path);
    return { request, sent, settle: () => settle as NonNullable<typeof settle> };
  }

  it.each(["manage", "teaching"] as const)("%s: /learning is sent before /management answers", async (view) => {
    const service = held_management();
    const shell = create_test_shell({ account: operator, request: service.request });
    const loading = shell.operations.load_view_data(view);
    await Promise.resolve();
    expect(service.sent()).toEqual(["/management", "/learning"]);

    service.settle().resolve({ accounts: [] });
    await loading;
    expect(shell.state.get().records.management).toEqual({ accounts: [] });
    expect(shell.state.get().records.learning).toEqual({ courses: ["课程"] });
  });

  it("a failed management read leaves the learning reply unstored and shows the page error", async () => {
    const service = held_management();
    const shell = create_test_shell({ account: operator, request: service.request });
    const loading = shell.operations.load_view_data("manage");
    service.settle().reject("服务暂不可用");
    await loading;
    expect(shell.state.get().records.management).toBeNull();
    expect(shell.state.get().records.learning).toBeNull();
    expect(shell.state.get().pageError).toContain("页面加载失败");
  });

  it("an agent's desk reads no learning programme", async () => {
    const agent = { ...accountA, account: { ...accountA.account, role: "agent" } };
    const service = held_management();
    const shell = create_test_shell({ account: agent, request: service.request });
    const loading = shell.operations.load_view_data("manage");
    service.settle().resolve({ accounts: [] });
    await loading;
    expect(service.sent()).toEqual(["/management"]);
  });
});
