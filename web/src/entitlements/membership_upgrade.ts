import { is_record } from "../native/reply_guards";
// Staff raising a member's plan under the points model: the allowed targets, the checks that
// keep an upgrade from shortening the membership, and the plan kept in the page's storage
// until its outcome is known.

export const UPGRADE_TIER_LABELS: Record<string, string> = {
  trial: "体验版",
  standard: "大众版",
  coaching: "1v1私教版",
};
const TARGETS: Record<string, string[]> = { trial: ["standard", "coaching"], standard: ["coaching"] };

export interface UpgradePlan {
  accountId: string;
  tier: string;
  expires: number;
  giftPoints: number;
  reference: string;
  reason: string;
  expectedTier: string;
  expectedExpires: number;
  name: string;
  username: string;
}

export interface UpgradeRecord {
  id: string;
  account_id: string;
  reference: string;
  before_tier: string;
  before_expires: number;
  after_tier: string;
  after_expires: number;
  gift_points: number;
  reason: string;
  created: number;
  operator_name: string;
}

export interface UpgradeMember {
  id: string;
  name: string;
  username: string;
  tier?: string;
  expires?: number | null;
}

export interface UpgradeAccount extends UpgradeMember {
  role: string;
  status: string;
}

/** What the operator is shown once the upgrade is known to be saved. */
export type UpgradeReceipt = Pick<UpgradePlan, "name" | "username" | "tier" | "expires" | "giftPoints" | "reference">;

export const BEIJING_TIME = "（北京时间）";

/** Only active members can be upgraded. */
export function upgradable_members<T extends UpgradeAccount>(accounts: readonly T[]): T[] {
  return accounts.filter((account) => account.role === "member" && account.status === "active");
}

export const UPGRADE_PENDING_KEY = "membership-upgrade-pending:v1:";

export function allowed_targets(tier: string | undefined): string[] {
  return tier !== undefined && Object.hasOwn(TARGETS, tier) ? TARGETS[tier] : [];
}

export function tier_label(tier: string | undefined): string {
  return tier !== undefined && Object.hasOwn(UPGRADE_TIER_LABELS, tier) ? UPGRADE_TIER_LABELS[tier] : (tier ?? "");
}

const beijing = new Intl.DateTimeFormat("zh-CN", {
  timeZone: "Asia/Shanghai",
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
  hourCycle: "h23",
});

export function format_beijing_second(time: unknown): string {
  return typeof time === "number" && Number.isFinite(time) && time !== 0 ? beijing.format(new Date(time)) : "尚未开通";
}

export function expiry_of(member: UpgradeMember): number {
  return typeof member.expires === "number" && Number.isFinite(member.expires) ? member.expires : 0;
}

export function in_force(member: UpgradeMember, now: number): boolean {
  return expiry_of(member) > now;
}

/** A local date-and-time entry read as Beijing time whatever the computer's time zone. */
export function beijing_entry_time(entry: string): number {
  return Date.parse(entry.slice(0, 16) + ":00+08:00");
}

export interface UpgradeEntry {
  target: string;
  keepExpiry: boolean;
  expiryEntry: string;
  giftPoints: string;
  reference: string;
  reason: string;
}

/** The checks on submit, in order; the first failure is the answer, else the plan. */
export function check_upgrade(member: UpgradeMember, entry: UpgradeEntry, now: number): UpgradePlan | string {
  const current = expiry_of(member);
  const expires = in_force(member, now) && entry.keepExpiry ? current : beijing_entry_time(entry.expiryEntry);
  const targets = allowed_targets(member.tier);
  const tier = entry.target || targets[0];
  if (!targets.includes(tier)) return "请选择更高的套餐。";
  if (!Number.isSafeInteger(expires) || expires <= now || expires < current) {
    return "请填写有效的新到期时间，不能缩短当前会员期限。";
  }
  const gift = entry.giftPoints.trim() === "" ? Number.NaN : Number(entry.giftPoints);
  if (!Number.isSafeInteger(gift) || gift < 0 || gift > 100000) return "额外赠送积分请填写 0—100000 的整数。";
  const reference = entry.reference.trim();
  const reason = entry.reason.trim();
  if (reference.length < 3 || reason.length < 3) return "请填写完整的业务单号和升级说明，至少 3 个字。";
  return {
    accountId: member.id,
    tier,
    expires,
    giftPoints: gift,
    reference,
    reason,
    expectedTier: member.tier ?? "",
    expectedExpires: current,
    name: member.name,
    username: member.username,
  };
}

const short_text = (value: unknown) => typeof value === "string" && value !== "" && value.length <= 1000;

export function is_valid_upgrade_plan(value: unknown): value is UpgradePlan {
  if (!is_record(value)) return false;
  const safe = (field: unknown, least: number) => Number.isSafeInteger(field) && (field as number) >= least;
  return (
    ["accountId", "reference", "reason", "name", "username"].every((field) => short_text(value[field])) &&
    (value.tier === "standard" || value.tier === "coaching") &&
    ["trial", "standard", "coaching"].includes(value.expectedTier as string) &&
    safe(value.expires, 1) &&
    safe(value.expectedExpires, 0) &&
    safe(value.giftPoints, 0) &&
    (value.giftPoints as number) <= 100000
  );
}

export function read_pending_upgrade(operatorId: string): UpgradePlan | null {
  try {
    const stored = localStorage.getItem(UPGRADE_PENDING_KEY + operatorId);
    if (stored === null) return null;
    const value: unknown = JSON.parse(stored);
    return is_valid_upgrade_plan(value) ? value : null;
  } catch {
    return null;
  }
}

/** False when the plan cannot be kept: then it must not be sent. */
export function store_pending_upgrade(operatorId: string, plan: UpgradePlan): boolean {
  if (!is_valid_upgrade_plan(plan)) return false;
  try {
    localStorage.setItem(UPGRADE_PENDING_KEY + operatorId, JSON.stringify(plan));
    return true;
  } catch {
    return false;
  }
}

export function forget_pending_upgrade(operatorId: string): void {
  try {
    localStorage.removeItem(UPGRADE_PENDING_KEY + operatorId);
  } catch {
    // A record left behind only brings the re-check back.
  }
}

export function upgrade_matches_plan(record: UpgradeRecord, plan: UpgradePlan): boolean {
  return (
    record.account_id === plan.accountId &&
    record.reference === plan.reference &&
    record.before_tier === plan.expectedTier &&
    record.before_expires === plan.expectedExpires &&
    record.after_tier === plan.tier &&
    record.after_expires === plan.expires &&
    record.gift_points === plan.giftPoints &&
    record.reason === plan.reason
  );
}

export function upgrade_body(plan: UpgradePlan) {
  const { name: _name, username: _username, ...body } = plan;
  return { ...body, confirmed: true };
}

/** The service's reply fills in what it changed; the plan stands for the rest. */
export function upgrade_receipt(sent: UpgradePlan, reply: unknown): UpgradeReceipt {
  return { ...sent, ...(typeof reply === "object" && reply !== null ? (reply as Partial<UpgradeReceipt>) : {}) };
}

/** A receipt from the record found when a lost reply is checked by its reference. */
export function recorded_receipt(sent: UpgradePlan, found: UpgradeRecord): UpgradeReceipt {
  return { ...sent, tier: found.after_tier, expires: found.after_expires, giftPoints: found.gift_points };
}

export function upgrades_path(accountId: string, reference?: string): string {
  return (
    "/membership-upgrades?accountId=" +
    encodeURIComponent(accountId) +
    (reference === undefined ? "" : "&reference=" + encodeURIComponent(reference))
  );
}

export function read_upgrade_history(reply: unknown): { items: UpgradeRecord[]; hasMore: boolean } {
  if (!is_record(reply) || !Array.isArray(reply.items)) throw new Error("升级记录格式无效。");
  const items = reply.items.filter(
    (item): item is UpgradeRecord => is_record(item) && typeof item.reference === "string",
  );
  return { items, hasMore: reply.hasMore === true };
}
