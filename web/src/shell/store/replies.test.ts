// @vitest-environment node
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

  it.each([
    [
      "entries that are not notices",
      [null, { id: "n1", title: "维护" }, { id: 2, title: "x" }, { id: "n3" }, "n4"],
      [{ id: "n1", title: "维护" }],
    ],
    ["a list that is not a list", { id: "n1", title: "维护" }, []],
    ["no list", undefined, undefined],
  ])("an account snapshot with %s keeps only the well-formed notices", (_, notices, kept) => {
    expect(read_account_snapshot({ account: { id: "a1", role: "member" }, notices }).notices).toEqual(kept);
  });

  it("a task list read again keeps the records of the entries it read before", () => {
    const entries = [
      { id: "t1", status: "completed" },
      { id: "t2", status: "running" },
    ];
    const first = read_task_list(entries);
    expect(read_task_list(entries)).toBe(first);
    const next = read_task_list([entries[0], { id: "t2", status: "completed" }]);
    expect(next[0]).toBe(first[0]);
    expect(next[1]).toEqual({ id: "t2", status: "completed" });
  });

  it("a task's fields keep their order, and a field named __proto__ stays a field", () => {
    const [record] = read_task_list(JSON.parse('[{"status":7,"id":"t1","__proto__":{"x":1},"note":"n","result":[]}]'));
    expect(Object.keys(record)).toEqual(["id", "__proto__", "note", "resultUnreadable"]);
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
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
