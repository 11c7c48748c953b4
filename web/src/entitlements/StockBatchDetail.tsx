import {
  format_stock_amount,
  format_stock_time,
  STOCK_TIER_LABELS,
  UNIT_LABELS,
  type BatchDetail,
  type StockCode,
} from "./agent_stock";

export interface RevealedCode {
  codeId: string;
  code: string;
}

function redemption_text(code: StockCode): string {
  if (code.status !== "redeemed") return "未兑换（是否售出需自行核对）";
  return (
    "已兑换 · " +
    format_stock_time(code.redeemed_at) +
    (code.customer_name ? " · " + code.customer_name : "（非本人管理客户）")
  );
}

export function StockBatchDetail({
  detail,
  revealed,
  busy,
  onClose,
  onReveal,
  onCopy,
  onHide,
}: {
  detail: BatchDetail;
  revealed: RevealedCode | null;
  busy: boolean;
  onClose: () => void;
  onReveal: (codeId: string) => void;
  onCopy: (code: string) => void;
  onHide: () => void;
}) {
  const { batch } = detail;
  return (
    <section className="stock-detail" aria-label={"批次 " + batch.reference}>
      <div className="section-title">
        <h3>{"批次 " + batch.reference}</h3>
        <button type="button" onClick={onClose}>
          关闭批次
        </button>
      </div>
      <p>
        {batch.agent_name +
          " · " +
          format_stock_amount(batch.amount_cents) +
          (batch.payment_reference ? " · 采购凭据：" + batch.payment_reference : "")}
      </p>
      <p className="muted">客户自行兑换后才开通或续费。跨代理购买保留原管理归属。</p>
      {revealed && (
        <div className="codes-reveal">
          <p>请仅提供给对应客户，完整码将在60秒后隐藏。</p>
          <code>{revealed.code}</code>
          <div className="stock-actions">
            <button type="button" onClick={() => onCopy(revealed.code)}>
              复制激活码
            </button>
            <button type="button" onClick={onHide}>
              立即隐藏
            </button>
          </div>
        </div>
      )}
      <ul className="stock-code-list">
        {detail.codes.map((code) => (
          <li key={code.id}>
            <div>
              <strong>{"尾号 " + code.hint}</strong>
              <span>
                {(STOCK_TIER_LABELS[code.tier] ?? code.tier) +
                  " · " +
                  code.duration +
                  (UNIT_LABELS[code.unit] ?? code.unit) +
                  " · " +
                  code.points +
                  " 积分"}
              </span>
              <span>{redemption_text(code)}</span>
            </div>
            {code.status === "unredeemed" && (
              <button type="button" disabled={busy} onClick={() => onReveal(code.id)}>
                显示完整激活码
              </button>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
