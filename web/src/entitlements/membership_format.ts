// The formatting rules of the membership record: money, Beijing times, remaining percentages.
import { error_message } from "../native/request_error";

export interface MonthlyQuota {
  startsAt?: number | null;
  endsAt?: number | null;
  remainingPercent?: unknown;
}

export interface AddonQuota {
  expiresAt?: number | null;
  remainingPercent?: unknown;
  remainingNanoCny?: unknown;
}

export interface MembershipBalance {
  membershipPaidUntil?: number | null;
  monthly?: MonthlyQuota | null;
  addon?: AddonQuota | null;
}

const beijing = new Intl.DateTimeFormat("zh-CN", {
  timeZone: "Asia/Shanghai",
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

/** A time the service leaves empty (null, absent or 0) counts as never set. */
export function is_time_set(time: unknown): time is number {
  return typeof time === "number" && Number.isFinite(time) && time !== 0;
}

/** Fen as yuan: whole amounts without decimals ("¥99"), any other with two ("¥29.50"), so a price
 *  or a receipt never states an amount other than the one recorded. */
export function format_yuan(fen: unknown): string {
  const amount = typeof fen === "number" && Number.isFinite(fen) ? fen : 0;
  return "¥" + (amount % 100 === 0 ? String(amount / 100) : (amount / 100).toFixed(2));
}

export function format_beijing_minute(time: unknown): string {
  if (!is_time_set(time)) return "尚未开通";
  return beijing.format(new Date(time)) + "（北京时间）";
}

export function clamp_percent(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, Math.round(value)));
}

/** The large value of the monthly card: a percentage while a period runs, else where the membership stands. */
export function quota_status_text(balance: MembershipBalance | null | undefined, now: number): string {
  const monthly = balance?.monthly;
  if (monthly?.startsAt == null) {
    const paid = balance?.membershipPaidUntil;
    if (!is_time_set(paid)) return "尚未开通";
    return paid > now ? "待生效" : "已到期";
  }
  return clamp_percent(monthly.remainingPercent) + "%";
}

/** The add-on card's large value. */
export function addon_value_text(addon: AddonQuota | null | undefined): string {
  return is_time_set(addon?.expiresAt) ? clamp_percent(addon?.remainingPercent) + "%" : "无有效加量";
}

export function membership_in_force(balance: MembershipBalance | null | undefined, now: number): boolean {
  const paid = balance?.membershipPaidUntil;
  return is_time_set(paid) && paid > now;
}

export function operation_error_text(failure: unknown): string {
  return error_message(failure, "暂时无法完成操作，请稍后再试。");
}
