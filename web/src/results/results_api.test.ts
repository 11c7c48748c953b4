// @vitest-environment node
import { read_task_record } from "./results_api";

describe("a task record read where it enters", () => {
  it.each([
    ["a text", "# 口播稿", { result: "# 口播稿" }],
    ["missing", undefined, {}],
    ["null", null, {}],
    ["a number", 42, { resultUnreadable: true }],
    ["an object", { text: "口播稿" }, { resultUnreadable: true }],
  ])("a result that is %s", (_, result, read) => {
    expect(read_task_record({ id: "t1", status: "completed", result })).toEqual({
      id: "t1",
      status: "completed",
      ...read,
    });
  });

  it("leaves out the fields of another type and keeps the rest", () => {
    expect(
      read_task_record({
        id: "t1",
        module_id: 7,
        status: "failed",
        error: { reason: "timeout" },
        created: "yesterday",
        result_data: "topics",
        retry: { id: "t2", status: "queued" },
      }),
    ).toEqual({ id: "t1", status: "failed", retry: { id: "t2", status: "queued" } });
  });

  it.each([null, "t1", { id: "" }, { id: 5 }])("refuses a reply without a text id: %j", (reply) => {
    expect(() => read_task_record(reply)).toThrow("任务记录格式不正确，请到“我的成果”查看。");
  });
});
