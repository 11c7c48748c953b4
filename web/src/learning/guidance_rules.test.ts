// @vitest-environment node
import { isBaselineOutdated, guidanceBaseline, studentQuestions } from "./guidance_rules";
import type { FollowupRecord, GuidanceRecord } from "./learning_records";

const followup = (id: string, title: string, reason = ""): FollowupRecord => ({
  id,
  enrollment_id: "e1",
  status: "pending",
  reason,
  title,
  response: "",
});
const guidance = (id: string, followup_id: string, version: number, question: string): GuidanceRecord => ({
  id,
  followup_id,
  enrollment_id: "e1",
  version,
  question,
  message: "去做",
  created: 0,
});

describe("a student's questions and guidance", () => {
  it("shows stuck points and answered questions, the current answer apart from earlier ones", () => {
    const questions = studentQuestions(
      [
        followup("f1", "学员卡壳：怎么开头", "bottleneck:n1"),
        followup("f2", "内部事项"),
        followup("f3", "学员卡壳：改过的问题", "bottleneck:n3"),
      ],
      [
        guidance("g1", "f1", 1, "学员卡壳：怎么开头"),
        guidance("g2", "f1", 2, "学员卡壳：怎么开头"),
        guidance("g3", "f3", 1, "学员卡壳：原来的问题"),
      ],
    );
    expect(questions.map((q) => [q.followup.id, q.current?.id, q.earlier.map((g) => g.id)])).toEqual([
      ["f1", "g2", ["g1"]],
      ["f3", undefined, ["g3"]],
    ]);
  });

  it("an editor's baseline goes out of date when guidance arrives from elsewhere or the question changes", () => {
    const question = followup("f1", "学员卡壳：怎么开头");
    const baseline = guidanceBaseline(question, []);
    expect(isBaselineOutdated(baseline, question, [])).toBe(false);
    expect(isBaselineOutdated(baseline, question, [guidance("g1", "f1", 1, question.title)])).toBe(true);
    expect(isBaselineOutdated(baseline, { ...question, title: "学员卡壳：换个说法" }, [])).toBe(true);
  });
});
