// @vitest-environment node
import { changed_fields, keep_unchanged } from "./keep_unchanged";

const task = (id: string, status = "done") => ({ id, status, meta: { tags: ["a", "b"] } });

describe("keeping what a new reply did not change", () => {
  it.each([
    ["equal records", { a: 1, b: { c: [1, 2] } }, { a: 1, b: { c: [1, 2] } }],
    ["equal lists of records", [task("1"), task("2")], [task("1"), task("2")]],
    ["equal texts", "演示门店", "演示门店"],
    ["null for null", null, null],
    ["an empty record for an empty record", {}, {}],
  ])("%s give back the value shown", (_, previous, next) => {
    expect(keep_unchanged(previous, next)).toBe(previous);
  });

  it.each([
    ["a changed field", { a: 1, b: 2 }, { a: 1, b: 3 }],
    ["an added field", { a: 1 }, { a: 1, b: undefined }],
    ["a removed field", { a: 1, b: 2 }, { a: 1 }],
    ["a longer list", [1, 2], [1, 2, 3]],
    ["a shorter list", [1, 2], [1]],
    ["a list for a record", { 0: 1 }, [1]],
    ["a record for null", null, { a: 1 }],
    ["null for a record", { a: 1 }, null],
    ["another type", { a: 1 }, { a: "1" }],
  ])("%s gives the new value, equal to the reply", (_, previous, next) => {
    const kept = keep_unchanged(previous, next);
    expect(kept).not.toBe(previous);
    expect(kept).toEqual(next);
    expect(Array.isArray(kept)).toBe(Array.isArray(next));
  });

  it("a list with one changed entry keeps the other entries and the unchanged parts of the changed one", () => {
    const previous = [task("1"), task("2"), task("3")];
    const kept = keep_unchanged(previous, [task("1"), task("2", "running"), task("3")]);
    expect(kept).toEqual([task("1"), task("2", "running"), task("3")]);
    expect(kept[0]).toBe(previous[0]);
    expect(kept[2]).toBe(previous[2]);
    expect(kept[1]).not.toBe(previous[1]);
    expect(kept[1].meta).toBe(previous[1].meta);
  });

  it("values that are not plain records are compared by identity", () => {
    const date = new Date(0);
    expect(keep_unchanged({ at: new Date(0) }, { at: date }).at).toBe(date);
  });

  it("changed fields name only what differs, keeping the unchanged inside it", () => {
    const tasks = [task("1")];
    const current = { tasks, selected: "p1", stale: false };
    expect(changed_fields(current, { tasks: [task("1")], selected: "p1", stale: false })).toEqual({});
    const change = changed_fields(current, { tasks: [task("1"), task("2")], stale: false });
    expect(Object.keys(change)).toEqual(["tasks"]);
    expect(change.tasks?.[0]).toBe(tasks[0]);
  });
});
