// @vitest-environment node
import {
  addon_value_text,
  clamp_percent,
  format_beijing_minute,
  format_yuan,
  operation_error_text,
  quota_status_text,
} from "./membership_format";

const NOW = Date.UTC(2025, 5, 1, 4, 0);

describe("membership formatting", () => {
  it.each([
    [100.4, 100],
    [-3, 0],
    [42.5, 43],
    [0, 0],
    [undefined, 0],
    ["55", 0],
    [Number.NaN, 0],
  ])("clamp_percent(%s) is %s", (value, shown) => {
    expect(clamp_percent(value)).toBe(shown);
  });

  it.each([
    [9900, "¥99"],
    [3000, "¥30"],
    [2950, "¥29.50"],
    [1, "¥0.01"],
    [0, "¥0"],
    [null, "¥0"],
  ])("format_yuan(%s) is %s", (fen, shown) => {
    expect(format_yuan(fen)).toBe(shown);
  });

  it("writes times in Beijing time and an empty time as not opened", () => {
    expect(format_beijing_minute(Date.UTC(2025, 0, 31, 16, 5))).toBe("2025/02/01 00:05（北京时间）");
    expect(format_beijing_minute(null)).toBe("尚未开通");
    expect(format_beijing_minute(0)).toBe("尚未开通");
  });

  it.each([
    ["never opened", { membershipPaidUntil: null, monthly: { startsAt: null } }, "尚未开通"],
    ["ended", { membershipPaidUntil: NOW - 1, monthly: { startsAt: null } }, "已到期"],
    ["ends right now", { membershipPaidUntil: NOW, monthly: { startsAt: null } }, "已到期"],
    ["paid for a future start", { membershipPaidUntil: NOW + 1, monthly: { startsAt: null } }, "待生效"],
    [
      "running, partly used",
      { membershipPaidUntil: NOW + 9, monthly: { startsAt: NOW - 9, remainingPercent: 61.6 } },
      "62%",
    ],
    ["running, exhausted", { membershipPaidUntil: NOW + 9, monthly: { startsAt: NOW - 9, remainingPercent: 0 } }, "0%"],
    ["running, no percentage", { membershipPaidUntil: NOW + 9, monthly: { startsAt: NOW - 9 } }, "0%"],
    ["no monthly record at all", {}, "尚未开通"],
  ])("monthly quota: %s", (_case, balance, shown) => {
    expect(quota_status_text(balance, NOW)).toBe(shown);
  });

  it.each([
    ["no add-on", { expiresAt: null, remainingPercent: 80 }, "无有效加量"],
    ["valid add-on", { expiresAt: NOW + 1, remainingPercent: 79.5 }, "80%"],
    ["valid, used up", { expiresAt: NOW + 1, remainingPercent: 0 }, "0%"],
  ])("add-on value: %s", (_case, addon, shown) => {
    expect(addon_value_text(addon)).toBe(shown);
  });

  it("words a failure that is not an error object", () => {
    expect(operation_error_text(new Error("会员记录不存在"))).toBe("会员记录不存在");
    expect(operation_error_text("x")).toBe("暂时无法完成操作，请稍后再试。");
  });
});
