// @vitest-environment node
import { describe, expect, it } from "vitest";
import { completed_task, tool } from "./testing/records";
import {
  history_entry_failed,
  history_entry_status,
  history_entry_title,
  result_status_label,
  version_status_label,
} from "./task_status";

describe("status labels", () => {
  it.each([
    ["failed", "原任务未完成", "未完成"],
    ["running", "正在生成", "正在生成"],
    ["cancelled", "已取消", "已取消"],
    ["mystery", "", "mystery"],
    [undefined, "", ""],
    ["toString", "", "toString"],
  ])("%s reads %j on the result page and %j in the version list", (status, page, version) => {
    expect(result_status_label(status)).toBe(page);
    expect(version_status_label(status)).toBe(version);
  });
});

describe("history entries", () => {
  const modules = [tool("P08", "我的口播稿")];

  it.each([
    ["the account's own tool name", { module_id: "P08" }, "我的口播稿"],
    ["the catalogue name of a tool the account no longer has", { module_id: "P07" }, "20条分类选题库"],
    ["成果 for an unknown tool", { module_id: "Z99" }, "成果"],
    ["a workflow step's capability", { kind: "r1", module_id: "T01" }, "账号快速诊断（体验版）"],
    [
      "a workflow step's tool when the module is no capability",
      { kind: "r1", module_id: "x", r1: { toolId: "T01" } },
      "账号快速诊断（体验版）",
    ],
    ["新内容成果 for an unknown workflow step", { kind: "r1", module_id: "x", r1: { toolId: "y" } }, "新内容成果"],
  ])("the title is %s", (_, fields, title) => {
    expect(history_entry_title(completed_task(fields), modules)).toBe(title);
  });

  it.each([
    [{ status: "failed" }, "未完成", true],
    [{ status: "queued" }, "排队中", false],
    [{ status: "odd" }, "", false],
    [{ kind: "r1", status: "running", r1: { state: "awaiting_user" } }, "等待你的选择", false],
    [{ kind: "r1", status: "running", r1: { state: "needs_review" } }, "待复核", false],
    [{ kind: "r1", status: "running", r1: { state: "needs_input" } }, "待补充资料", false],
    [{ kind: "r1", status: "running", r1: { state: "warp" } }, "流程状态待确认", false],
    [{ kind: "r1", status: "failed", r1: { state: "saved_step" } }, "本步骤未完成", true],
    [{ kind: "r1", status: "cancelled", r1: { state: "failed" } }, "本步骤已取消", true],
    [{ kind: "r1", status: "running", r1: { state: "failed" } }, "尚未完成", true],
  ])("%j reads %j (failed: %s)", (fields, label, failed) => {
    const entry = completed_task(fields);
    expect(history_entry_status(entry)).toBe(label);
    expect(history_entry_failed(entry)).toBe(failed);
  });
});
