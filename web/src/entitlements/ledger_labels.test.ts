// @vitest-environment node
import {
  balance_kind_label,
  entry_change_text,
  entry_state_label,
  movement_label,
  read_ledger_page,
  signed_amount,
} from "./ledger_labels";

describe("ledger labels", () => {
  it.each([
    ["发放", "额度发放"],
    ["预留", "预留额度"],
    ["成功结算", "完成结算（不重复扣分）"],
    ["失败释放", "退回预留额度"],
    ["取消释放", "取消生成退回额度"],
    ["grant", "额度发放"],
    ["purchase", "购买入账"],
    ["reserve", "预留额度"],
    ["settle", "完成结算"],
    ["refund", "退回额度"],
    ["人工调整", "人工调整"],
    ["toString", "toString"],
  ])("movement %s reads %s", (key, label) => {
    expect(movement_label(key)).toBe(label);
  });

  it.each([
    ["gift", "套餐赠送积分"],
    ["purchased", "购买积分"],
    ["learning", "课程学习额度"],
    ["bonus", ""],
    [undefined, ""],
  ])("balance kind %s reads %s", (kind, label) => {
    expect(balance_kind_label(kind)).toBe(label);
  });

  it.each([
    ["completed", "已完成"],
    ["failed", "未完成，预留额度已退回"],
    ["cancelled", "已取消，预留额度已退回"],
    ["running", "处理中，额度暂时占用"],
    ["", "已入账"],
    [null, "已入账"],
    [undefined, "已入账"],
  ])("state %s reads %s", (status, label) => {
    expect(entry_state_label(status)).toBe(label);
  });

  it.each([
    [5, "+5"],
    [0, "0"],
    [-12, "-12"],
  ])("amount %s is signed %s", (delta, text) => {
    expect(signed_amount(delta)).toBe(text);
  });

  it.each([
    ["points", -8, [{ id: "1", kind: "gift", delta: -8 }], "-8 积分"],
    ["learning only", 3, [{ id: "1", kind: "learning", delta: 3 }], "+3 点学习额度"],
    [
      "mixed kinds",
      -4,
      [
        { id: "1", kind: "learning", delta: -2 },
        { id: "2", kind: "gift", delta: -2 },
      ],
      "-4 积分",
    ],
    ["no details", 10, [], "+10 积分"],
  ])("an entry's change with %s", (_case, delta, details, text) => {
    expect(entry_change_text({ delta, details })).toBe(text);
  });

  it("checks a ledger page where it enters", () => {
    const page = read_ledger_page({
      total: 1,
      page: 1,
      pages: 1,
      items: [
        {
          id: "t1",
          title: "预留",
          delta: -3,
          taskId: "t1",
          status: "running",
          details: [{ id: "d", kind: "gift", reason: "reserve", delta: -3 }],
        },
      ],
    });
    expect(page.items[0]).toMatchObject({ id: "t1", taskId: "t1", delta: -3 });
    expect(() => read_ledger_page({ total: 1, page: 1, pages: 1, items: [{ id: "x", delta: "3" }] })).toThrow(
      "积分记录格式无效，请稍后重新读取。",
    );
    expect(() => read_ledger_page(null)).toThrow();
  });
});
