import { read_account_snapshot, read_runtime_status, read_task_list } from "./replies";

describe("service replies checked where they enter", () => {
  it("a status reply keeps the fields of the right type and leaves the others out", () => {
    expect(
      read_runtime_status({
        authenticated: "yes",
        generationMode: 3,
        model: "simulation",
        smsRegistrationAvailable: true,
        smsRegistrationAiConsentVersion: "1",
      }),
    ).toEqual({ model: "simulation", smsRegistrationAvailable: true });
    expect(read_runtime_status(null)).toEqual({});
  });

  it.each([
    ["no account", { modules: [] }],
    ["an account without id", { account: { role: "member" } }],
    ["an account without role", { account: { id: "a1" } }],
    ["not a record", "ok"],
  ])("an account snapshot with %s is refused with a readable reason", (_, reply) => {
    expect(() => read_account_snapshot(reply)).toThrow("账号资料读取失败，请稍后重试。");
  });

  it("an account snapshot keeps its own fields and drops malformed entries", () => {
    const snapshot = read_account_snapshot({
      account: { id: "a1", username: "u", name: 7, role: "member", expires: "soon" },
      modules: [{ id: "T01" }, { name: "no id" }, null],
      profiles: "none",
      balance: { gift: 3 },
    });
    expect(snapshot.account).toEqual({ id: "a1", username: "u", role: "member" });
    expect(snapshot.modules).toEqual([{ id: "T01" }]);
    expect(snapshot.profiles).toEqual([]);
    expect(snapshot.balance).toEqual({ gift: 3 });
  });

  it("a task list keeps only records with an id", () => {
    expect(read_task_list([{ id: "t1" }, { id: 2 }, "x"])).toEqual([{ id: "t1" }]);
    expect(read_task_list({ tasks: [] })).toEqual([]);
  });

  it("a task list reads each entry's fields, as a task record entering anywhere", () => {
    expect(read_task_list([{ id: "t1", status: "completed", result: 42, error: {} }])).toEqual([
      { id: "t1", status: "completed", resultUnreadable: true },
    ]);
  });
});
