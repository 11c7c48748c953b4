// @vitest-environment node
import { nav_items, RoleViews } from "../shell";
import {
  canSubmitTest,
  eventLabel,
  isBodyTooLarge,
  maintenanceTime,
  promptActions,
  readOverview,
  sampleStatusLabel,
  testStatusLabel,
  type PromptState,
  type TestState,
} from "./prompt_maintenance";
import {
  INVITABLE_ROLES,
  inviteStateLabel,
  matchingStaff,
  nextStaffStatus,
  readCreatedInvite,
  readStaffMembers,
  roleLabel,
  staffLinkLine,
  type StaffMember,
} from "./staff_invites";
import { formFromTool, isFormChanged, toolChoiceLabel } from "./tool_settings";

describe("which role sees which staff page", () => {
  const PAGES = ["teaching", "staff", "settings"] as const;
  it.each([
    ["technical", ["teaching", "staff", "settings"]],
    ["operations", ["teaching"]],
    ["agent", []],
    ["teacher", []],
    ["assistant", []],
    ["member", []],
  ])("%s opens and is offered %j", (role, pages) => {
    expect(PAGES.filter((page) => RoleViews[role].includes(page))).toEqual(pages);
    const offered = nav_items(role, false).map((item) => item.id);
    expect(PAGES.filter((page) => offered.includes(page))).toEqual(pages);
  });
});

describe("staff invitations", () => {
  const member = (fields: Partial<StaffMember>): StaffMember => ({
    id: "s1",
    name: "张讲师",
    username: "zhang",
    role: "teacher",
    status: "active",
    class_count: 0,
    enrollment_count: 0,
    ...fields,
  });

  it("never invite an agent or technical staff", () => {
    expect(INVITABLE_ROLES.map(roleLabel)).toEqual(["总部运营", "讲师", "助教"]);
  });

  it.each([
    ["pending", "待使用"],
    ["used", "已开通账号"],
    ["revoked", "已撤销"],
    ["expired", "已过期"],
    ["odd", "odd"],
  ])("the state %s reads %s", (state, label) => {
    expect(inviteStateLabel(state)).toBe(label);
  });

  it.each([
    [{}, null],
    [{ class_count: 2 }, "关联 2 个班级、0 份报名"],
    [{ enrollment_count: 1 }, "关联 0 个班级、1 份报名"],
  ])("links %j show %j", (fields, line) => {
    expect(staffLinkLine(member(fields))).toBe(line);
  });

  it("find people by name and user name, case-sensitively", () => {
    const list = [member({ id: "a" }), member({ id: "b", name: "Li", username: "lizj" })];
    expect(matchingStaff(list, " 张讲师 zh").map((entry) => entry.id)).toEqual(["a"]);
    expect(matchingStaff(list, "li").map((entry) => entry.id)).toEqual(["b"]);
    expect(matchingStaff(list, "LI").map((entry) => entry.id)).toEqual([]);
  });

  it("stop an active account and restart any other", () => {
    expect(nextStaffStatus("active")).toBe("inactive");
    expect(nextStaffStatus("stopped")).toBe("active");
  });

  it("refuse replies that are not lists or carry no code", () => {
    expect(() => readStaffMembers({})).toThrow("格式无效");
    expect(() => readCreatedInvite({ role: "teacher" })).toThrow("格式无效");
    expect(readStaffMembers([{ id: "s1", name: "张" }, { name: "无编号" }])).toHaveLength(1);
  });
});

describe("tool settings", () => {
  it("load a record lacking fields as 1 point, enabled and no description, unchanged", () => {
    const tool = { id: "P01", name: "定位" };
    expect(formFromTool(tool)).toEqual({ description: "", points: "1", enabled: true });
    expect(isFormChanged(tool, formFromTool(tool))).toBe(false);
    expect(toolChoiceLabel(tool)).toBe("定位 · 1积分 · 启用");
  });

  const tool = { id: "P01", name: "定位", description: "说明", points: 5, enabled: false };
  it.each([
    [{ description: "说明", points: "5", enabled: false }, false],
    [{ description: "说明 ", points: "5", enabled: false }, true],
    [{ description: "说明", points: "05", enabled: false }, true],
    [{ description: "说明", points: "5", enabled: true }, true],
  ])("the form %j counts as changed: %j", (form, changed) => {
    expect(isFormChanged(tool, form)).toBe(changed);
    expect(isFormChanged(null, form)).toBe(false);
  });
});

describe("prompt version actions per state", () => {
  const state: PromptState = {
    busy: false,
    hasPassword: true,
    openVersion: 3,
    publishedVersion: 2,
    body: "规则",
    bodySaved: true,
  };
  it.each([
    ["a saved, unpublished version", {}, { readVersion: true, save: true, publish: true }],
    ["the published version", { openVersion: 2 }, { readVersion: true, save: true, publish: false }],
    [
      "a first version not yet saved",
      { openVersion: 0, bodySaved: false },
      { readVersion: true, save: true, publish: false },
    ],
    ["an edited body", { bodySaved: false }, { readVersion: true, save: true, publish: false }],
    ["a blank body", { body: "  \n" }, { readVersion: true, save: false, publish: true }],
    ["no password", { hasPassword: false }, { readVersion: false, save: false, publish: true }],
    ["a request running", { busy: true }, { readVersion: false, save: false, publish: false }],
  ])("%s", (_name, over, allowed) => {
    expect(promptActions({ ...state, ...over })).toEqual(allowed);
  });

  const test: TestState = {
    busy: false,
    hasPassword: true,
    confirmed: true,
    pending: false,
    sampleChosen: true,
    bodySaved: true,
    openVersion: 3,
  };
  it.each([
    ["ready", {}, true],
    ["unconfirmed", { confirmed: false }, false],
    ["version 0", { openVersion: 0 }, false],
    ["an unsaved body", { bodySaved: false }, false],
    ["no sample", { sampleChosen: false }, false],
    [
      "a pending submission re-checked without a sample",
      { pending: true, sampleChosen: false, bodySaved: false },
      true,
    ],
    ["a pending submission without the password", { pending: true, hasPassword: false }, false],
  ])("a test is possible when %s: %j", (_name, over, possible) => {
    expect(canSubmitTest({ ...test, ...over })).toBe(possible);
  });

  it("limit a body to 64,000 UTF-8 bytes", () => {
    expect(isBodyTooLarge("a".repeat(64_000))).toBe(false);
    expect(isBodyTooLarge("a".repeat(64_001))).toBe(true);
    expect(isBodyTooLarge("规".repeat(21_334))).toBe(true);
  });

  it("label events, samples and tests", () => {
    expect(["save", "publish", "rollback", "import-existing", "merge"].map(eventLabel)).toEqual([
      "保存",
      "发布",
      "回退",
      "导入已有版本",
      "merge",
    ]);
    expect(sampleStatusLabel("cancelled")).toBe("处理中");
    expect(testStatusLabel("cancelled")).toBe("未完成");
    expect(maintenanceTime("yesterday")).toBe("时间未记录");
  });

  it("read an overview and refuse one without its latest version", () => {
    const overview = readOverview({
      publishedVersion: null,
      latestVersion: 0,
      versions: [],
      events: [],
      generation: "g",
    });
    expect(overview).toMatchObject({ publishedVersion: null, latestVersion: 0, generation: "g" });
    expect(overview.nextVersionsBefore).toBeUndefined();
    expect(() => readOverview({ publishedVersion: null })).toThrow("格式无效");
  });
});
