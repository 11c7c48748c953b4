// @vitest-environment node
import type { EnrollmentRecord } from "../learning/learning_records";
import type { ManagementAccount } from "../staff/management_api";
import { readTeachingRecords } from "./teaching_records";
import { activeOfRole, classChoiceLabel, enrollBody, matchingEnrollments, personName } from "./teaching_rules";

const person = (id: string, role: string, status = "active"): ManagementAccount => ({
  id,
  name: "名" + id,
  username: id,
  role,
  status,
});

const enrollment = (id: string, student: string, title: string): EnrollmentRecord => ({
  id,
  account_id: "",
  class_id: "c1",
  student,
  title,
  mode: "class",
  starts: null,
  expires: null,
});

describe("the teaching page's rules", () => {
  const accounts = [person("t1", "teacher"), person("t2", "teacher", "inactive"), person("a1", "assistant")];

  it("offers only active people of the role, and names anyone whatever their status", () => {
    expect(activeOfRole(accounts, "teacher").map((account) => account.id)).toEqual(["t1"]);
    expect(personName(accounts, "t2")).toBe("名t2");
    expect(personName(accounts, "gone")).toBeUndefined();
    expect(personName(accounts, undefined)).toBeUndefined();
  });

  it.each([
    ["", ["e1", "e2"]],
    ["  王小店 ", ["e1"]],
    ["店9月", ["e1"]],
    ["zhao", []],
    ["Zhao", ["e2"]],
  ])("search %j shows %j", (search, ids) => {
    const list = [enrollment("e1", "王小店", "9月实战营"), enrollment("e2", "Zhao Li", "起号营")];
    expect(matchingEnrollments(list, search).map((entry) => entry.id)).toEqual(ids);
  });

  it.each([
    ["30", 30],
    ["", 0],
  ])("an allowance of %j is sent as %d", (points, sent) => {
    expect(
      enrollBody({ accountId: "m1", assistantId: "a1", classId: "c1", mode: "personal", points, reference: "R1" }),
    ).toEqual({ accountId: "m1", assistantId: "a1", classId: "c1", mode: "personal", points: sent, reference: "R1" });
  });

  it("names a class without an opening date as not opened", () => {
    expect(classChoiceLabel({ id: "c1", title: "实战营", teacher_id: "", starts: null })).toBe("实战营 · 未开通开营");
  });

  it("reads the classes' teacher and opening date and refuses a snapshot without accounts", () => {
    const records = readTeachingRecords(
      { accounts },
      {
        enrollments: [],
        classes: [
          { id: "c1", title: "营", teacher_id: "t1", starts: 5 },
          { id: "c2", title: "空" },
        ],
      },
    );
    expect(records.classes).toEqual([
      { id: "c1", title: "营", teacher_id: "t1", starts: 5 },
      { id: "c2", title: "空", teacher_id: "", starts: null },
    ]);
    expect(() => readTeachingRecords({}, { enrollments: [] })).toThrow();
  });
});
