import { useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { addon_value_text, format_beijing_minute, is_time_set, quota_status_text } from "./membership_format";
import { useMembershipReader } from "./membership_reader";

/** The compact quota lines of the mode home under cost-based billing. */
export function MembershipQuotaSummary({ request }: { request: RequestFunction }) {
  const [reload, setReload] = useState(0);
  const { data, error, loading } = useMembershipReader(request, undefined, reload);
  if (loading) return <p role="status">正在读取会员额度…</p>;
  if (error) {
    return (
      <div className="error" role="alert">
        会员额度暂时无法读取。
        <button type="button" className="text-button" onClick={() => setReload((count) => count + 1)}>
          重新读取
        </button>
      </div>
    );
  }
  if (!data) return null;
  const { balance } = data;
  const paid = is_time_set(balance.membershipPaidUntil);
  const monthlyEnd = balance.monthly?.endsAt ?? balance.membershipPaidUntil;
  return (
    <dl className="cv-balances">
      <div>
        <dt>月额度剩余</dt>
        <dd>
          {quota_status_text(balance, Date.now())}
          {paid ? <small>有效至：{format_beijing_minute(monthlyEnd)}</small> : null}
        </dd>
      </div>
      <div>
        <dt>加量额度剩余</dt>
        <dd>
          {addon_value_text(balance.addon)}
          {is_time_set(balance.addon?.expiresAt) ? (
            <small>有效至：{format_beijing_minute(balance.addon?.expiresAt)}</small>
          ) : null}
        </dd>
      </div>
    </dl>
  );
}
