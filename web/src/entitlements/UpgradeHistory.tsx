import { BEIJING_TIME, format_beijing_second, tier_label, type UpgradeRecord } from "./membership_upgrade";

export function UpgradeHistory({
  history,
  error,
  onRetry,
}: {
  history: { items: UpgradeRecord[]; hasMore: boolean } | null;
  error: string;
  onRetry: () => void;
}) {
  return (
    <details className="upgrade-history">
      <summary>查看这位会员的升级记录</summary>
      {error ? (
        <div className="error" role="alert">
          {error}
          <button type="button" className="text-button" onClick={onRetry}>
            重新读取记录
          </button>
        </div>
      ) : history === null ? (
        <p role="status">正在读取升级记录…</p>
      ) : history.items.length === 0 ? (
        <p>暂无总部升级记录。</p>
      ) : (
        <>
          {history.items.map((item) => (
            <article key={item.id}>
              <p>{tier_label(item.before_tier) + " → " + tier_label(item.after_tier)}</p>
              <p>
                {"原到期：" +
                  format_beijing_second(item.before_expires) +
                  "；新到期：" +
                  format_beijing_second(item.after_expires) +
                  BEIJING_TIME}
              </p>
              <p>{"额外赠送 " + item.gift_points + " 积分 · 业务单号：" + item.reference}</p>
              <p className="preserve">{item.reason}</p>
              <p>
                {format_beijing_second(item.created) +
                  BEIJING_TIME +
                  " · 经办：" +
                  (item.operator_name || "总部工作人员")}
              </p>
            </article>
          ))}
          {history.hasMore && <p>当前显示最近 50 条升级记录。</p>}
        </>
      )}
    </details>
  );
}
