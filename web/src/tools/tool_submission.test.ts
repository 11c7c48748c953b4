// @vitest-environment node
import { submission_key, task_body, type SubmissionInputs } from "./tool_submission";

const BASE: SubmissionInputs = {
  tool: { id: "P08", points: 20 },
  fields: [
    { name: "topic" },
    { name: "platform", options: ["抖音"] },
    { name: "otherPlatform", showWhen: { field: "platform", value: "其他平台" } },
  ],
  profileId: "pr1",
  values: { topic: "开业", otherPlatform: "小红书", extra: "留" },
  draftSourceId: null,
  chosenCourse: undefined,
  courseChoices: [],
};

describe("the task body", () => {
  it("adds single-option defaults, drops hidden fields' values, keeps other keys, in the service's key order", () => {
    const body = task_body(BASE);
    expect(JSON.stringify(body)).toBe(
      JSON.stringify({
        moduleId: "P08",
        expectedPoints: 20,
        profileId: "pr1",
        input: { platform: "抖音", topic: "开业", extra: "留" },
        kind: "tool",
      }),
    );
  });

  it.each([
    ["no choices", undefined, [], undefined],
    ["the only course, before any choice", undefined, [{ id: "c1" }], "c1"],
    ["no course chosen on purpose", "", [{ id: "c1" }], undefined],
    ["a chosen course", "c2", [{ id: "c1" }, { id: "c2" }], "c2"],
    ["two courses, none chosen", undefined, [{ id: "c1" }, { id: "c2" }], undefined],
  ])("%s files under %s", (_name, chosenCourse, courseChoices, expected) => {
    expect(task_body({ ...BASE, chosenCourse, courseChoices }).enrollmentId).toBe(expected);
  });

  it("carries the draft's source, or a revision's instruction and source", () => {
    expect(task_body({ ...BASE, draftSourceId: "t0" }).sourceId).toBe("t0");
    expect(task_body({ ...BASE, revise: { sourceId: "t9", instruction: "更短" } })).toMatchObject({
      input: { instruction: "更短" },
      kind: "revise",
      sourceId: "t9",
    });
  });
});

describe("the idempotency key", () => {
  let count = 0;
  const new_key = () => `k${++count}`;
  const body = task_body(BASE);

  it("is kept for an unchanged body and renewed for a changed one", () => {
    const first = submission_key(null, body, [], new_key);
    expect(submission_key(first, task_body(BASE), [], new_key)).toBe(first);
    for (const changed of [
      { ...BASE, values: { ...BASE.values, topic: "周年" } },
      { ...BASE, chosenCourse: "c1" },
      { ...BASE, profileId: "pr2" },
      { ...BASE, tool: { id: "P08", points: 25 } },
      { ...BASE, draftSourceId: "t1" },
    ]) {
      expect(submission_key(first, task_body(changed), [], new_key).key).not.toBe(first.key);
    }
  });

  it("is not changed by a hidden field's value", () => {
    const first = submission_key(null, body, [], new_key);
    const hidden = task_body({ ...BASE, values: { ...BASE.values, otherPlatform: "快手" } });
    expect(submission_key(first, hidden, [], new_key)).toBe(first);
  });

  it.each([
    ["failed", true],
    ["cancelled", true],
    ["queued", false],
    ["completed", false],
  ])("is renewed when the keyed task is %s: %s", (status, renewed) => {
    const first = submission_key(null, body, [], new_key);
    const next = submission_key(first, body, [{ id: "t", idem: first.key, status }], new_key);
    expect(next.key !== first.key).toBe(renewed);
  });
});
