import { useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { operation_error_text, type MembershipBalance } from "./membership_format";
import { is_record } from "../native/reply_guards";

export interface MembershipPlan {
  membershipPriceFen?: number;
  periodDays?: number;
  addonPriceFen?: number;
  addonGraceDays?: number;
}

export interface MembershipOperation {
  id: string;
  kind: string;
  price_fen?: number;
  reference?: string;
  reason?: string;
  created?: number;
}

/** GET /membership as the pages read it. */
export interface MembershipSnapshot {
  balance: MembershipBalance;
  plan: MembershipPlan;
  operations: MembershipOperation[];
}

export interface MembershipState {
  data: MembershipSnapshot | null;
  error: string;
  loading: boolean;
}

const TEXT_MALFORMED = "会员记录格式无效，请稍后重新读取。";

/** Checks the membership reply where it enters; the fields inside are read leniently by the
 *  formatting rules, which fall back for anything left out. */
export function read_membership_snapshot(reply: unknown): MembershipSnapshot {
  if (!is_record(reply) || !is_record(reply.balance)) throw new Error(TEXT_MALFORMED);
  const { balance } = reply;
  if (
    (balance.monthly != null && !is_record(balance.monthly)) ||
    (balance.addon != null && !is_record(balance.addon))
  ) {
    throw new Error(TEXT_MALFORMED);
  }
  return {
    balance: balance as MembershipBalance,
    plan: is_record(reply.plan) ? (reply.plan as MembershipPlan) : {},
    operations: Array.isArray(reply.operations) ? (reply.operations as MembershipOperation[]) : [],
  };
}

export function membership_path(accountId?: string): string {
  return accountId ? "/membership?accountId=" + encodeURIComponent(accountId) : "/membership";
}

/** Reads a membership record; a new read starts when the account, the reload number or `enabled`
 *  changes, and only the newest read of a mounted component may show its reply. */
export function useMembershipReader(
  request: RequestFunction,
  accountId?: string,
  reload = 0,
  enabled = true,
): MembershipState {
  const [state, setState] = useState<MembershipState>({ data: null, error: "", loading: enabled });
  const requestRef = useRef(request);
  requestRef.current = request;

  useEffect(() => {
    if (!enabled) {
      setState({ data: null, error: "", loading: false });
      return;
    }
    let live = true;
    setState({ data: null, error: "", loading: true });
    requestRef
      .current(membership_path(accountId))
      .then(read_membership_snapshot)
      .then(
        (data) => live && setState({ data, error: "", loading: false }),
        (failure: unknown) => live && setState({ data: null, error: operation_error_text(failure), loading: false }),
      );
    return () => {
      live = false;
    };
  }, [accountId, reload, enabled]);

  return state;
}
