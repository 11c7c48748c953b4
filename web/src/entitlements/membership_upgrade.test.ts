// @vitest-environment node
import {
  allowed_targets,
  beijing_entry_time,
  check_upgrade,
  is_valid_upgrade_plan,
  upgrade_body,
  upgrade_matches_plan,
  type UpgradeEntry,
  type UpgradeMember,
} from "./membership_upgrade";

const NOW = Date.UTC(2026, 0, 10, 0, 0);
const DAY = 86_400_000;
const member = (fields: Partial<UpgradeMember> = {}): UpgradeMember => ({
  id: "m1",
  name: "王小店",
  username: "wang",
  tier: "trial",
  expires: NOW + 20 * DAY,
  ...fields,
});
const entry = (fields: Partial<UpgradeEntry> = {}): UpgradeEntry => ({
  target: "",
  keepExpiry: true,
  expiryEntry: "",
  giftPoints: "0",
  reference: "PAY-001",
  reason: "已确认差价",
  ...fields,
});

describe("the targets of an upgrade", () => {
  it.each([
    ["trial", ["standard", "coaching"]],
    ["standard", ["coaching"]],
    ["coaching", []],
    [undefined, []],
    ["toString", []],
  ])("from %s", (tier, targets) => {
    expect(allowed_targets(tier)).toEqual(targets);
  });
});

describe("an upgrade never shortens the membership", () => {
  it("a typed expiry is Beijing time whatever the computer's zone", () => {
    expect(beijing_entry_time("2026-07-01T09:30")).toBe(Date.UTC(2026, 6, 1, 1, 30));
  });

  it.each([
    ["keep with the membership in force: the current expiry", member(), entry(), NOW + 20 * DAY],
    [
      "a typed later expiry",
      member(),
      entry({ keepExpiry: false, expiryEntry: "2026-03-01T08:00" }),
      Date.UTC(2026, 2, 1, 0, 0),
    ],
    [
      "an ended membership takes the typed expiry even when keep was chosen",
      member({ expires: NOW - DAY }),
      entry({ expiryEntry: "2026-02-01T08:00" }),
      Date.UTC(2026, 1, 1, 0, 0),
    ],
  ])("%s", (_name, chosen, typed, expires) => {
    expect(check_upgrade(chosen, typed, NOW)).toMatchObject({ expires, expectedExpires: chosen.expires });
  });

  it.each([
    ["an expiry before the current one", member(), entry({ keepExpiry: false, expiryEntry: "2026-01-20T08:00" })],
    ["an expiry not later than now", member({ expires: NOW - DAY }), entry({ expiryEntry: "2026-01-10T08:00" })],
    ["no expiry at all", member({ expires: null }), entry({ expiryEntry: "" })],
  ])("%s is refused", (_name, chosen, typed) => {
    expect(check_upgrade(chosen, typed, NOW)).toBe("请填写有效的新到期时间，不能缩短当前会员期限。");
  });

  it.each([
    ["a coaching member", member({ tier: "coaching" }), entry(), "请选择更高的套餐。"],
    ["a target below the tier", member({ tier: "standard" }), entry({ target: "trial" }), "请选择更高的套餐。"],
    ["gift points with a fraction", member(), entry({ giftPoints: "1.5" }), "额外赠送积分请填写 0—100000 的整数。"],
    ["gift points above the limit", member(), entry({ giftPoints: "100001" }), "额外赠送积分请填写 0—100000 的整数。"],
    ["blank gift points", member(), entry({ giftPoints: "  " }), "额外赠送积分请填写 0—100000 的整数。"],
    [
      "a two-letter reference in blanks",
      member(),
      entry({ reference: " ab " }),
      "请填写完整的业务单号和升级说明，至少 3 个字。",
    ],
  ])("%s is refused", (_name, chosen, typed, message) => {
    expect(check_upgrade(chosen, typed, NOW)).toBe(message);
  });
});

describe("the pending upgrade record", () => {
  const plan = check_upgrade(member(), entry({ giftPoints: "50" }), NOW);
  if (typeof plan === "string") throw new Error(plan);

  it("sends the plan without the display names, confirmed", () => {
    expect(upgrade_body(plan)).toEqual({
      accountId: "m1",
      tier: "standard",
      expires: NOW + 20 * DAY,
      giftPoints: 50,
      reference: "PAY-001",
      reason: "已确认差价",
      expectedTier: "trial",
      expectedExpires: NOW + 20 * DAY,
      confirmed: true,
    });
  });

  it.each([
    ["the plan itself", {}, true],
    ["a target of trial", { tier: "trial" }, false],
    ["gift points above the limit", { giftPoints: 100001 }, false],
    ["an empty reference", { reference: "" }, false],
    ["a zero expiry", { expires: 0 }, false],
  ])("%s counts as a record: %s", (_name, change, valid) => {
    expect(is_valid_upgrade_plan({ ...plan, ...change })).toBe(valid);
  });

  it("a record under the same reference matches only with every field equal", () => {
    const record = {
      id: "u1",
      account_id: "m1",
      reference: "PAY-001",
      before_tier: "trial",
      before_expires: NOW + 20 * DAY,
      after_tier: "standard",
      after_expires: NOW + 20 * DAY,
      gift_points: 50,
      reason: "已确认差价",
      created: NOW,
      operator_name: "",
    };
    expect(upgrade_matches_plan(record, plan)).toBe(true);
    expect(upgrade_matches_plan({ ...record, after_tier: "coaching" }, plan)).toBe(false);
    expect(upgrade_matches_plan({ ...record, gift_points: 0 }, plan)).toBe(false);
  });
});
