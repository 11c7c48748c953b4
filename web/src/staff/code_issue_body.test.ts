// @vitest-environment node
import { code_issue_body } from "./CodeIssuePanel";

describe("the code issue body", () => {
  it.each([
    ["30", 30, "days"],
    ["3", 3, "months"],
    ["12", 12, "months"],
  ])("duration %s is sent as %s %s", (duration, number, unit) => {
    expect(code_issue_body({ tier: "standard", duration, points: "30", count: "2", reference: "R-1" })).toEqual({
      tier: "standard",
      duration: number,
      unit,
      points: 30,
      count: 2,
      reference: "R-1",
    });
  });
});
