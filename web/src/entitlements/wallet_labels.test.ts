// @vitest-environment node
import { device_label, membership_tag } from "./wallet_labels";

const NOW = Date.UTC(2025, 5, 1, 4);
const day = (time: number) => new Date(time).toLocaleDateString("zh-CN");

describe("wallet labels", () => {
  it.each([
    ["standard", NOW + 86_400_000, `大众版 · ${day(NOW + 86_400_000)} 到期`],
    ["coaching", NOW - 86_400_000, `1v1私教版 · 已于 ${day(NOW - 86_400_000)} 到期`],
    ["trial", null, "体验版 · 尚未开通"],
    ["vip", undefined, " · 尚未开通"],
  ])("tier %s until %s", (tier, expires, tag) => {
    expect(membership_tag(tier, expires, NOW)).toBe(tag);
  });

  it.each([
    ["windows", "Windows"],
    ["android", "安卓"],
    ["ios", "iPhone"],
    ["harmony", "harmony"],
  ])("device %s reads %s", (platform, label) => {
    expect(device_label(platform)).toBe(label);
  });
});
