// @vitest-environment node
import { describe, expect, it } from "vitest";
import { read_workflow } from "../api/records";
import {
  action_body,
  choosing_step,
  day_number,
  primary_actions,
  rewrite_body,
  settlement_text,
  shows_supplement,
  status_text,
} from "./workflow_actions";

const base = {
  id: "wf",
  version: 1,
  expectedVersion: 5,
  state: "awaiting_user",
  mode: "workflow",
  profileId: "p",
  platformAccountId: "a",
};
const workflow = (fields: Record<string, unknown>) => read_workflow({ ...base, ...fields });
const step = (fields: Record<string, unknown>) => ({
  taskId: "t",
  toolId: "M04-01",
  stepKey: "topics",
  status: "completed",
  ...fields,
});

describe("which actions a workflow offers", () => {
  it.each([
    [
      "continue and resume while awaiting",
      "awaiting_user",
      "workflow",
      ["continue", "resume"],
      ["确认继续下一步", "恢复原任务"],
      false,
    ],
    [
      "resume only while input is needed: the supplement replaces continue",
      "needs_input",
      "workflow",
      ["continue", "resume"],
      ["恢复原任务"],
      true,
    ],
    ["the same while a review is needed", "needs_review", "workflow", ["resume", "continue"], ["恢复原任务"], true],
    ["nothing but what is allowed", "awaiting_user", "workflow", ["cancel", "select_topic"], [], false],
  ])("%s", (_name, state, mode, allowed, labels, supplement) => {
    const record = workflow({ state, mode, allowedActions: allowed, steps: [step({})] });
    expect(primary_actions(record).map((button) => button.label)).toEqual(labels);
    expect(shows_supplement(record)).toBe(supplement);
  });

  it("labels a weekly plan's continue", () => {
    const record = workflow({ mode: "weekly", allowedActions: ["continue"], steps: [step({ stepKey: "plan" })] });
    expect(primary_actions(record)[0].label).toBe("确认本周计划并开始逐日制作");
  });

  it("offers no supplement without a step", () => {
    expect(shows_supplement(workflow({ state: "needs_input", allowedActions: ["continue"] }))).toBe(false);
  });
});

describe("status and settlement texts", () => {
  it.each([
    [{ state: "completed", mode: "weekly" }, "整套已完成"],
    [{ state: "completed", mode: "single" }, "任务已完成"],
    [{ state: "mystery" }, "正在核对状态"],
  ])("status of %j", (fields, text) => expect(status_text(workflow(fields))).toBe(text));

  it.each([
    [
      { billingBasis: "actual-model-cost-v1", settlement: { kind: "none" } },
      "按实际模型用量结算；内容核对与费用结算分别记录。",
    ],
    [{}, "计次状态尚未确认"],
    [{ settlement: { kind: "none", state: "settled" } }, "本任务不扣完整流程次数"],
    [{ settlement: { kind: "workflow", state: "reserved" } }, "额度已预留，尚未结算"],
    [{ settlement: { kind: "workflow", state: "released" } }, "原预留已释放"],
    [{ settlement: { kind: "workflow", state: "settled", units: 2 } }, "已结算 2 次"],
  ])("settlement of %j (cost-billed versus standard)", (fields, text) =>
    expect(settlement_text(workflow(fields))).toBe(text),
  );
});

describe("the body of each action", () => {
  it.each([
    [{ action: "continue" }],
    [{ action: "select_topic", taskId: "t", topicId: "x" }],
    [{ action: "select_script", taskId: "t", copyVersionId: "c", dayIndex: 2 }],
    [{ action: "consultant_review", approved: false, note: " 改 " }],
    [{ action: "customer_accept", confirmed: true }],
    [{ action: "cancel" }],
  ])("%j carries the shown expectedVersion and a fresh idem", (fields) => {
    const record = workflow({});
    const first = action_body(record, fields);
    const second = action_body(record, fields);
    expect(first).toEqual({ ...fields, id: "wf", expectedVersion: 5, idem: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    expect(first.idem).not.toBe(second.idem);
  });

  it("builds a rewrite, with the cost fields only for a cost-billed workflow", () => {
    const shown = workflow({ steps: [step({})] });
    const standard = rewrite_body(shown, shown.steps[0], "短一点");
    expect(standard).toMatchObject({
      route: "prompt-r1",
      mode: "rewrite",
      input: { instruction: "短一点" },
      parameters: {},
      sourceTaskId: "t",
    });
    expect(standard).not.toHaveProperty("targetPlatform");
    const cost = workflow({
      billingBasis: "actual-model-cost-v1",
      targetPlatform: "douyin",
      profileVersion: 4,
      steps: [step({})],
    });
    expect(rewrite_body(cost, cost.steps[0], "x")).toMatchObject({
      targetPlatform: "douyin",
      businessProfileExpectedVersion: 4,
    });
  });
});

describe("choices", () => {
  it("only the last completed step with an output offers choices", () => {
    const record = workflow({
      steps: [
        step({ taskId: "a", output: {} }),
        step({ taskId: "b", output: {} }),
        step({ taskId: "c", status: "running" }),
      ],
    });
    expect(choosing_step(record)?.taskId).toBe("b");
  });

  it.each([
    ["day:2", 0, 3],
    ["day:0:selected", 4, 1],
    ["plan", 1, 2],
  ])("day number of %s at %i is %i", (key, position, number) => expect(day_number(key, position)).toBe(number));
});
