// @vitest-environment node
import { BookIcon, ClockIcon, GearIcon, HomeIcon, SendIcon, ShieldCheckIcon, UsersIcon, WalletIcon } from "../ui/icons";
import { account_label, bottom_nav_items, is_nav_current, nav_items } from "./nav_items";

const labels = (role: string, costBased = false) => nav_items(role, costBased).map((item) => item.label);

describe("menu entries", () => {
  it.each([
    ["technical", ["工作台", "业务管理", "班级与带教", "工作人员", "工具设置", "我的 / 关于"]],
    ["operations", ["工作台", "业务管理", "班级与带教", "我的 / 关于"]],
    ["agent", ["工作台", "我的客户", "我的 / 关于"]],
    ["teacher", ["工作台", "课程发布", "我的 / 关于"]],
    ["assistant", ["工作台", "助教跟进", "我的 / 关于"]],
    ["member", ["工作台", "全部能力", "我的成果", "会员与积分", "门店与账号", "我的学习", "我的 / 关于"]],
    ["unknown", ["工作台", "我的 / 关于"]],
  ])("%s sees its entries in order", (role, expected) => {
    expect(labels(role)).toEqual(expected);
  });

  it.each([
    ["technical", false, [HomeIcon, UsersIcon, BookIcon, UsersIcon, ShieldCheckIcon, GearIcon]],
    ["member", false, [HomeIcon, BookIcon, ClockIcon, WalletIcon, GearIcon, BookIcon, GearIcon]],
    ["member", true, [HomeIcon, BookIcon, ClockIcon, WalletIcon, GearIcon, BookIcon, GearIcon]],
  ] as const)("gives each entry of %s (cost-based: %s) its picture", (role, costBased, icons) => {
    expect(nav_items(role, costBased).map((item) => item.Icon)).toEqual(icons);
  });

  it("names the member's wallet and profile by the cost-based billing model", () => {
    expect(labels("member", true)).toEqual([
      "工作台",
      "全部能力",
      "我的成果",
      "会员与额度",
      "经营资料",
      "我的学习",
      "我的 / 关于",
    ]);
  });

  it.each([
    ["member", true, ["工作台", "对话", "全部能力", "我的成果", "会员与积分", "门店与账号", "我的学习", "我的 / 关于"]],
    ["member", false, ["工作台", "全部能力", "我的成果", "会员与积分", "门店与账号", "我的学习", "我的 / 关于"]],
    ["teacher", true, ["工作台", "课程发布", "我的 / 关于"]],
    ["technical", true, ["工作台", "业务管理", "班级与带教", "工作人员", "工具设置", "我的 / 关于"]],
  ] as const)(
    "%s in the content mode (%s) sees the conversations entry only as a member",
    (role, content, expected) => {
      const items = nav_items(role, false, content);
      expect(items.map((item) => item.label)).toEqual(expected);
      expect(items.find((item) => item.id === "conversation")?.Icon).toBe(
        content && role === "member" ? SendIcon : undefined,
      );
      expect(bottom_nav_items(items, role).some((item) => item.id === "conversation")).toBe(
        content && role === "member",
      );
    },
  );

  it.each([
    ["member", ["home", "tools", "history", "account"]],
    ["teacher", ["home", "learn", "account"]],
    ["assistant", ["home", "learn", "account"]],
    ["agent", ["home", "manage", "account"]],
    ["technical", ["home", "manage", "teaching", "account"]],
    ["operations", ["home", "manage", "teaching", "account"]],
  ])("the bottom navigation of %s offers %j", (role, keys) => {
    expect(bottom_nav_items(nav_items(role, false), role).map((item) => item.id)).toEqual(keys);
  });

  it.each([
    ["tools", "tool", true],
    ["tools", "r1", true],
    ["tools", "tools", true],
    ["history", "tool", false],
    ["home", "r1", false],
    ["conversation", "conversation", true],
    ["conversation", "home", false],
  ] as const)("%s is current on %s: %s", (item, view, current) => {
    expect(is_nav_current(item, view)).toBe(current);
  });
});

describe("account label", () => {
  const now = Date.UTC(2026, 5, 1);
  const member = { id: "m", username: "u", role: "member", tier: "standard" };
  it.each([
    ["cost-based billing", { ...member, expires: now - 1 }, true, "会员"],
    ["expired", { ...member, expires: now - 1 }, false, "会员已到期"],
    ["expiring right now", { ...member, expires: now }, false, "会员已到期"],
    ["running plan", { ...member, expires: now + 1 }, false, "大众版"],
    ["trial plan", { ...member, tier: "trial", expires: now + 1 }, false, "体验版"],
    ["never opened", { ...member, expires: null }, false, "尚未开通"],
    ["staff role", { id: "s", username: "u", role: "operations" }, false, "总部运营"],
  ])("%s", (_case, account, costBased, expected) => {
    expect(account_label(account, costBased, now)).toBe(expected);
  });
});
