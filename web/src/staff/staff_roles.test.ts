// @vitest-environment node
import { desk_blocks, desk_line, desk_title, home_hero, role_boundary } from "./staff_roles";

describe("the business desk by role and billing model", () => {
  it.each([
    [
      "technical",
      false,
      ["password-recovery", "membership-upgrade", "codes-and-purchases", "agent-stock", "people", "code-records"],
    ],
    [
      "operations",
      false,
      ["password-recovery", "membership-upgrade", "codes-and-purchases", "agent-stock", "people", "code-records"],
    ],
    ["technical", true, ["password-recovery", "membership-opening", "people"]],
    ["operations", true, ["password-recovery", "membership-opening", "people"]],
    ["agent", false, ["agent-stock", "people", "code-records"]],
    ["agent", true, ["people"]],
    ["teacher", false, []],
    ["member", true, []],
  ])("%s (cost-based %s) sees %j", (role, costBased, blocks) => {
    expect(desk_blocks(role, costBased)).toEqual(blocks);
  });

  it.each([
    ["technical", true, "业务管理", "会员开通、加量和报名按业务事实分别登记。"],
    ["operations", false, "业务管理", "发码、入账和报名按业务事实分别登记。"],
    ["agent", true, "我的客户", "销售来源和长期客户归属分开记录。"],
    ["agent", false, "我的客户与激活码", "销售来源和长期客户归属分开记录。"],
  ])("%s (cost-based %s) is headed %s", (role, costBased, title, line) => {
    expect(desk_title(role, costBased)).toBe(title);
    expect(desk_line(role, costBased)).toBe(line);
  });
});

describe("the staff home by role and billing model", () => {
  it.each([
    ["teacher", false, "learn", "整理、检查，再发布给自己负责的班级。"],
    ["assistant", true, "learn", "查看分配给你的学员笔记和待跟进事项。"],
    ["agent", true, "manage", "会员办理和报名都有独立记录。"],
    ["agent", false, "manage", "发码、报名和积分入账都有独立记录。"],
    ["technical", false, "manage", "发码、报名和积分入账都有独立记录。"],
  ])("%s (cost-based %s) works in %s", (role, costBased, workView, line) => {
    expect(home_hero(role, costBased)).toMatchObject({ workView, line });
  });

  it.each([
    ["agent", true, "只查看自己管理的客户状态，不查看私有文案，不办理会员额度。"],
    ["agent", false, "只查看自己管理的客户状态和名下激活码，不查看私有文案，不直接改积分。"],
    ["operations", true, "处理会员人工办理、报名和售后，不开放原始提示词或客户私有文案。"],
    ["operations", false, "处理发码、收款入账、报名和售后，不开放原始提示词或客户私有文案。"],
    ["technical", true, "管理工具启用与会员办理。提示词正文仅向单独授权的维护账号开放。"],
    ["technical", false, "管理工具启用与积分设置。提示词正文仅向单独授权的维护账号开放。"],
    ["teacher", true, "只处理分配范围内的教学资料，不修改商业套餐或普通积分。"],
    ["assistant", false, "只处理分配范围内的教学资料，不修改商业套餐或普通积分。"],
  ])("%s (cost-based %s) is bounded by its sentence", (role, costBased, sentence) => {
    expect(role_boundary(role, costBased)).toBe(sentence);
  });
});
