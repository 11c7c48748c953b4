// @vitest-environment node
import { describe, expect, it } from "vitest";
import { read_workflow } from "../api/records";
import {
  build_review_confirmation,
  build_supplement_input,
  can_confirm_positioning,
  has_content,
  locked_supplement_fields,
  TEXT_FEEDBACK_TOO_LONG,
  TEXT_MATERIAL_TOO_LONG,
  TEXT_REVIEW_INCOMPLETE,
  TEXT_SUPPLEMENT_EMPTY,
} from "./step_rules";

const workflow = (fields: Record<string, unknown>) =>
  read_workflow({ id: "wf", state: "needs_input", mode: "workflow", steps: [{ stepKey: "topics" }], ...fields });

describe("has_content", () => {
  it.each([
    [undefined, false],
    [null, false],
    ["  ", false],
    [0, true],
    [false, true],
    [[" ", ""], false],
    [{ a: { b: "x" } }, true],
    [{ a: "" }, false],
  ])("%j → %s", (value, expected) => expect(has_content(value)).toBe(expected));
});

describe("locked_supplement_fields", () => {
  it.each([
    [{ selectedTopicId: "t" }, true],
    [{ selectedCopyVersionId: "c" }, true],
    [{}, false],
    [{ mode: "weekly", steps: [{ stepKey: "day:3" }] }, true],
    [{ mode: "weekly", steps: [{ stepKey: "day:3:selected" }] }, true],
    [{ mode: "weekly", steps: [{ stepKey: "plan" }] }, false],
    [{ mode: "single", selectedTopicId: "t" }, false],
    [{ state: "awaiting_user", selectedTopicId: "t" }, false],
  ])("%j locks: %s", (fields, locked) =>
    expect(locked_supplement_fields(workflow(fields))).toEqual(
      locked ? ["selectedTopic", "selectedCopy", "coreMessage", "topic"] : [],
    ),
  );
});

describe("build_supplement_input", () => {
  it("needs feedback or one filled field", () => {
    expect(() => build_supplement_input("M04-01", { reviewFeedback: "   " })).toThrow(TEXT_SUPPLEMENT_EMPTY);
    expect(build_supplement_input("M04-01", { reviewFeedback: " 再短一些 " })).toEqual({ reviewFeedback: "再短一些" });
  });

  it("sends exactly 5000 characters and refuses 5001", () => {
    expect(build_supplement_input("M04-01", { reviewFeedback: "字".repeat(5000) }).reviewFeedback).toHaveLength(5000);
    expect(() => build_supplement_input("M04-01", { reviewFeedback: "字".repeat(5001) })).toThrow(
      TEXT_FEEDBACK_TOO_LONG,
    );
  });

  it("sends a number 0 as 0 and leaves parameters and locked fields out", () => {
    expect(build_supplement_input("T01", { workCount: "0" })).toEqual({ workCount: 0 });
    expect(() => build_supplement_input("M04-02", { selectedTopic: "x" }, ["selectedTopic"])).toThrow(
      TEXT_SUPPLEMENT_EMPTY,
    );
  });
});

describe("build_supplement_input with the material control's one material", () => {
  const material = (content: string) => ({ content, description: "来源", period: "" });
  it.each([
    [
      { referenceSourceIds: material(" 原文 ") },
      {
        sources: [
          {
            field: "referenceSourceIds",
            kind: "text",
            sourceType: "manual",
            content: " 原文 ",
            description: "来源",
            period: "",
          },
        ],
      },
    ],
    [{ referenceSourceIds: material("   "), reviewFeedback: "改" }, { reviewFeedback: "改" }],
  ])("%j → %j", (values, expected) => expect(build_supplement_input("M04-05", values)).toEqual(expected));

  it("refuses a blank material alone and one over 30000 characters", () => {
    expect(() => build_supplement_input("M04-05", { referenceSourceIds: material(" ") })).toThrow(
      TEXT_SUPPLEMENT_EMPTY,
    );
    expect(() => build_supplement_input("M04-05", { referenceSourceIds: material("字".repeat(30_001)) })).toThrow(
      TEXT_MATERIAL_TOO_LONG,
    );
  });
});

describe("build_review_confirmation", () => {
  const review = { taskId: "t", reviewToken: "r", notes: ["a", "b", "c"] };
  it("sorts the ticked notes", () => {
    expect(build_review_confirmation(review, [2, 0, 1], true).confirmedNoteIndexes).toEqual([0, 1, 2]);
    expect(build_review_confirmation({ ...review, notes: [] }, [], true).confirmedNoteIndexes).toEqual([]);
  });
  it.each([
    [[0, 1], true],
    [[0, 1, 1], true],
    [[0, 1, 3], true],
    [[0, 1, 2], false],
  ])("refuses ticks %j with confirmed %s", (ticked, confirmed) =>
    expect(() => build_review_confirmation(review, ticked, confirmed)).toThrow(TEXT_REVIEW_INCOMPLETE),
  );
});

describe("can_confirm_positioning", () => {
  const draft = { output: { status: "draft" } as never };
  it.each([
    [{ mode: "workflow" }, true],
    [{ mode: "service", state: "completed", settlement: { kind: "service", state: "settled" } }, true],
    [{ mode: "service", state: "completed", settlement: { kind: "service", state: "reserved" } }, false],
  ])("%j → %s", (fields, expected) => expect(can_confirm_positioning(workflow(fields), draft)).toBe(expected));
  it("needs a draft output", () =>
    expect(can_confirm_positioning(workflow({}), { output: { status: "needs_review" } as never })).toBe(false));
});
