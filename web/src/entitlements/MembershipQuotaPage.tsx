import { useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { format_yuan } from "./membership_format";
import { MembershipQuotaCards } from "./MembershipQuotaCards";
import { useMembershipReader } from "./membership_reader";

/** The member's "会员与额度" page under cost-based billing. */
export function MembershipQuotaPage({ request }: { request: RequestFunction }) {
  const [reload, setReload] = useState(0);
  const { data, error, loading } = useMembershipReader(request, undefined, reload);
  const plan = data?.plan;
  return (
    <>
      <div className="page-heading">
        <h1>会员与额度</h1>
        <p>月额度与加量额度分别计算，以页面显示的有效期为准。</p>
      </div>
      {loading ? (
        <section className="panel">
          <p role="status">正在读取会员额度…</p>
        </section>
      ) : null}
      {!loading && error ? (
        <section className="panel">
          <div className="error" role="alert">
            {error}
          </div>
          <button type="button" className="button secondary" onClick={() => setReload((count) => count + 1)}>
            重新读取
          </button>
        </section>
      ) : null}
      {data && plan ? (
        <>
          <MembershipQuotaCards value={data} />
          <section className="panel">
            <h2>开通与加量</h2>
            <p>
              {"基础会员 " +
                format_yuan(plan.membershipPriceFen) +
                "／" +
                String(plan.periodDays ?? "") +
                " 天；加量包 " +
                format_yuan(plan.addonPriceFen) +
                "／份。费用由工作人员人工确认并办理，软件内无需支付或兑换。"}
            </p>
            <p>
              {"提前续费会从原有效期顺延，下个周期开始时才获得新的月额度。加量包不延长会员有效期；剩余额度在会员到期后保留 " +
                String(plan.addonGraceDays ?? "") +
                " 天。"}
            </p>
          </section>
        </>
      ) : null}
    </>
  );
}
