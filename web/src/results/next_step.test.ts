// @vitest-environment node
import { describe, expect, it } from "vitest";
import { next_step_context, next_step_for, next_step_of, next_tool_prefill } from "./next_step";
import { completed_task } from "./testing/records";

describe("next_step_for", () => {
  it.each([
    ["C03", { competitorTopicsReady: "yes" }, "P08", "select"],
    ["C03", {}, "P07", "none"],
    ["P16", { firstVideoReady: "yes", preparation: "已有定位和选题" }, "P09", "result"],
    ["P16", { preparation: "已有定位和选题" }, "P08", "select"],
    ["P16", { preparation: "刚开始" }, "P03", "none"],
    ["P20", { tagScore: "资料不足，无法评分" }, undefined, undefined],
    ["P20", { tagScore: "72" }, "P07", "none"],
    ["P01", { diagnosisGrade: "违规" }, "P15", "none"],
    ["P01", { violationNotice: "是，已收到违规通知" }, "P15", "none"],
    ["P01", { diagnosisGrade: "良好" }, "P02", "none"],
    ["P04", { mode: "抄内容" }, "P08", "result"],
    ["P04", { mode: "改写" }, "P07", "none"],
    ["P06", { mode: "建立行业违禁词库" }, undefined, undefined],
    ["P07", {}, "P08", "select"],
    ["P08", {}, "P09", "result"],
    ["P10", {}, undefined, undefined],
    ["X99", {}, undefined, undefined],
  ])("%s with %j leads to %s (%s)", (tool, context, target, mode) => {
    const step = next_step_for(tool, context);
    expect([step.target, step.mode]).toEqual([target, mode]);
    expect(step.reason).not.toBe("");
  });

  it("names the reasons of the rules", () => {
    expect(next_step_for("P20", { tagScore: "资料不足，无法评分" }).reason).toBe(
      "先补充作品后台的观众地区和人群数据，再回来重新检查；已有成果会保留。",
    );
    expect(next_step_for("X99", {}).reason).toBe("先核对成果，再按内容完成实际操作。");
  });

  it("gives a handbook no target whatever its tool", () => {
    expect(next_step_of(completed_task({ kind: "handbook", module_id: "P08" }))).toEqual({
      reason: "保存本次结营手册，按已确定的计划继续执行。",
    });
  });
});

describe("next_step_context", () => {
  it("overlays the structured result on the task's input", () => {
    const diagnosis = completed_task({
      input: { violationNotice: "否", preparation: "刚开始" },
      result_data: { type: "diagnosis", input: { violationNotice: "是，已收到违规通知" }, output: { grade: "违规" } },
    });
    expect(next_step_context(diagnosis)).toEqual({
      violationNotice: "是，已收到违规通知",
      preparation: "刚开始",
      diagnosisGrade: "违规",
    });
    expect(next_step_context(completed_task({ result_data: { type: "tags" } }))).toEqual({ tagScore: undefined });
    expect(
      next_step_context(
        completed_task({ input: { mode: "甲" }, result_data: { type: "compliance", output: { mode: "乙" } } }),
      ),
    ).toEqual({
      mode: "乙",
    });
  });
});

describe("next_tool_prefill", () => {
  it("puts the text under the target's field with its fixed values", () => {
    expect(next_tool_prefill("P08", " 选题 ")).toEqual({ topic: " 选题 " });
    expect(next_tool_prefill("P06", "简介")).toEqual({ mode: "检测现有文案", copy: "简介" });
    expect(next_tool_prefill("P19", "建议")).toEqual({ reviewNotes: "建议" });
  });

  it.each([
    ["P07", "选题", "请选择可衔接的工具"],
    ["P09", " \n ", "请先填写要带入的内容"],
  ])("refuses %s with %j", (target, text, message) => {
    expect(() => next_tool_prefill(target, text)).toThrow(message);
  });
});
