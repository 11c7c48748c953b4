// @vitest-environment node
import { buildOverviewRows, filterOverviewRows, overviewRate, pageCount, progressRate } from "./class_overview";
import type { EnrollmentProgress, EnrollmentRecord, FollowupRecord } from "./learning_records";

const enrollment = (
  id: string,
  student: string,
  account_id: string,
  class_id = "c1",
  title = "起号营",
): EnrollmentRecord => ({
  id,
  account_id,
  class_id,
  student,
  title,
  mode: "class",
  starts: null,
  expires: null,
});
const progress = (enrollmentId: string, notes: [number, number], actions: [number, number]): EnrollmentProgress => ({
  enrollmentId,
  day: 1,
  notes: { completed: notes[0], expected: notes[1] },
  actions: { completed: actions[0], total: actions[1] },
  tools: { total: 0, frequency: [] },
  questions: [],
});
const pending = (id: string, enrollment_id: string, status = "pending"): FollowupRecord => ({
  id,
  enrollment_id,
  status,
  reason: "",
  title: "",
  response: "",
});

describe("class overview rows", () => {
  const enrollments = [
    enrollment("e3", "王五", "a3"),
    enrollment("e2", "李四", "a2"),
    enrollment("e1b", "张三", "a1"),
    enrollment("e1a", "张三", "a1"),
    enrollment("x1", "赵六", "a4", "c2", "Video Camp"),
  ];
  const followups = [pending("f1", "e3"), pending("f2", "e3"), pending("f3", "e2"), pending("f4", "e1a", "done")];

  it("sorts by pending count, then student name in Chinese order, then enrolment id", () => {
    const { rows } = buildOverviewRows(enrollments, [], followups, "c1");
    expect(rows.map((row) => [row.enrollment.id, row.pending])).toEqual([
      ["e3", 2],
      ["e2", 1],
      ["e1a", 0],
      ["e1b", 0],
    ]);
  });

  it("counts a person enrolled twice once, and sums only rows with progress", () => {
    const { totals } = buildOverviewRows(
      enrollments,
      [progress("e1a", [1, 2], [0, 3]), progress("e2", [2, 2], [1, 1])],
      followups,
      "c1",
    );
    expect(totals).toEqual({
      registrations: 4,
      people: 3,
      pendingRegistrations: 2,
      notes: { completed: 3, total: 4 },
      actions: { completed: 1, total: 4 },
    });
  });

  it("searches student or course case-insensitively without touching the totals", () => {
    const { rows } = buildOverviewRows(enrollments, [], followups, "");
    expect(filterOverviewRows(rows, "  video ", false).map((row) => row.enrollment.id)).toEqual(["x1"]);
    expect(filterOverviewRows(rows, "张", true)).toEqual([]);
    expect(filterOverviewRows(rows, "", true).map((row) => row.enrollment.id)).toEqual(["e3", "e2"]);
  });

  it.each([
    [0, 0, "暂无记录", "暂无"],
    [1, 2, "50%", "50%"],
    [1, 8, "13%", "13%"],
    [1, 3, "33%", "33%"],
    [2, 3, "67%", "67%"],
  ])("rates %i of %i", (completed, total, overview, panel) => {
    expect(overviewRate(completed, total)).toBe(overview);
    expect(progressRate(completed, total)).toBe(panel);
  });

  it.each([
    [0, 1],
    [10, 1],
    [11, 2],
    [21, 3],
  ])("%i rows make %i pages", (rows, pages) => {
    expect(pageCount(rows)).toBe(pages);
  });
});
