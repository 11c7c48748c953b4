import type { SnapshotAccount } from "../shell";

/** Whether a member billed by points cannot submit generation tasks: the membership was never
 *  opened or has run out. It ends at its expiry time, as the menu's "会员已到期" label says. */
export function membership_expired(account: SnapshotAccount, costBased: boolean, now: number): boolean {
  if (costBased) return false;
  return typeof account.expires !== "number" || account.expires <= now;
}
