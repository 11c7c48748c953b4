// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ExportPage } from "./account_export";
import { record_fragment_assembler } from "./record_fragment_assembler";

const fragment = (id: string, part: number, parts: number, data: string, extra = {}) => ({
  id,
  encoding: "utf8-json",
  part,
  parts,
  data,
  ...extra,
});
const page = (...records: unknown[]): ExportPage => ({ format: "", section: "", records, nextCursor: null });

describe("record_fragment_assembler", () => {
  it("joins fragments across pages into one item and reports the waiting part", () => {
    const note = JSON.stringify({ id: "n1", content: "今天的卡点", bottleneck: "开口难", created: 17 });
    const notes = record_fragment_assembler("note");
    expect(notes.push(page(fragment("note:n1", 1, 2, note.slice(0, 10))))).toEqual([]);
    expect(notes.hasPartial()).toBe(true);
    expect(notes.push(page(fragment("note:n1", 2, 2, note.slice(10))))).toEqual([
      { kind: "note", id: "n1", title: "今天的卡点", summary: "开口难", created: 17 },
    ]);
    expect(notes.hasPartial()).toBe(false);
  });

  it("describes profiles and tasks and skips records of another kind", () => {
    const profiles = record_fragment_assembler("profile");
    const profile = JSON.stringify({ type: "profile", record: { id: "p1", name: "" } });
    expect(profiles.push(page(fragment("note:x", 1, 1, "{}"), fragment("profile:p1", 1, 1, profile)))).toEqual([
      { kind: "profile", id: "p1", title: "门店与账号资料", summary: "", created: null },
    ]);
    const tasks = record_fragment_assembler("task", (module) => (module === "P01" ? "账号定位" : "工具任务"));
    const task = JSON.stringify({ id: "t1", moduleId: "P01", status: "completed", result: "长".repeat(130) });
    expect(tasks.push(page(fragment("t1", 1, 1, task)))).toEqual([
      { kind: "task", id: "t1", title: "账号定位", summary: "长".repeat(120), created: null },
    ]);
  });

  it.each([
    [
      "a wrong encoding",
      [fragment("note:n1", 1, 1, "{}", { encoding: "base64" })],
      "个人资料分卷关联不正确，请重新读取。",
    ],
    ["a part above parts", [fragment("note:n1", 3, 2, "{}")], "个人资料分卷关联不正确，请重新读取。"],
    [
      "part 2 before part 1",
      [fragment("note:n1", 2, 2, "}"), fragment("note:n1", 1, 2, "{")],
      "个人资料分卷顺序不完整，请重新读取。",
    ],
    [
      "a changed part count",
      [fragment("note:n1", 1, 2, "{"), fragment("note:n1", 2, 3, "}")],
      "个人资料分卷顺序不完整，请重新读取。",
    ],
    [
      "an item of another id",
      [fragment("note:n1", 1, 1, JSON.stringify({ id: "n2" }))],
      "个人资料与删除目标不一致，请重新读取。",
    ],
  ])("refuses %s", (_case, records, text) => {
    expect(() => record_fragment_assembler("note").push(page(...records))).toThrow(text);
  });

  it("refuses a profile document whose type is not profile", () => {
    const profile = JSON.stringify({ type: "note", record: { id: "p1" } });
    expect(() => record_fragment_assembler("profile").push(page(fragment("profile:p1", 1, 1, profile)))).toThrow(
      "个人资料与删除目标不一致，请重新读取。",
    );
  });

  it("refuses an item above 16,777,216 bytes", () => {
    const half = "汉".repeat(2_796_203);
    const notes = record_fragment_assembler("note");
    notes.push(page(fragment("note:n1", 1, 3, half)));
    expect(() => notes.push(page(fragment("note:n1", 2, 3, half)))).toThrow(
      "这条记录超过页面读取上限，请先分卷导出查看。",
    );
  });
});
