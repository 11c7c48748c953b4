import { useState, type FormEvent } from "react";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import {
  DURATIONS,
  STOCK_TIER_LABELS,
  UNIT_LABELS,
  with_kind,
  type AllocationForm,
  type AllocationKind,
} from "./agent_stock";

export interface StockAgent {
  id: string;
  name: string;
  status: string;
}

/** Staff register a verified purchase or hand out trial codes; the batch reference stays with
 *  the form until an allocation succeeds, so an unclear one is looked up and resent under it. */
export function StockAllocation({
  form,
  onForm,
  agents,
  busy,
  reviewing,
  onReview,
  onAllocate,
  onLookUp,
}: {
  form: AllocationForm;
  onForm: (form: AllocationForm) => void;
  agents: readonly StockAgent[];
  busy: boolean;
  reviewing: boolean;
  onReview: (open: boolean) => void;
  onAllocate: () => void;
  onLookUp: () => void;
}) {
  const [open, setOpen] = useState(false);
  const active = agents.filter((agent) => agent.status === "active");
  const change = (next: AllocationForm) => {
    onForm(next);
    onReview(false);
  };
  const set = (field: keyof AllocationForm) => (value: string) => change({ ...form, [field]: value });
  const text = (field: keyof AllocationForm) => ({
    value: form[field],
    onChange: (event: { currentTarget: { value: string } }) => set(field)(event.currentTarget.value),
  });
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onReview(true);
  };
  const agentName = agents.find((agent) => agent.id === form.agentId)?.name || "所选代理";
  const trial = form.kind === "trial";

  return (
    <details
      className="stock-allocation"
      open={open || reviewing}
      onToggle={(event) => setOpen(event.currentTarget.open)}
    >
      <summary>登记采购 / 分配体验码</summary>
      <p>总部在线下核实后登记。本次表单刷新后会保留；不确定是否成功时，先用批次单号查询，再按原单号重试。</p>
      <form onSubmit={submit}>
        <fieldset className="recovery-fields" disabled={busy}>
          <div className="stock-fields">
            <LabeledField label="分配给哪位代理">
              <SingleSelect
                name="allocation-agent"
                required
                value={form.agentId}
                onChange={(event) => set("agentId")(event.target.value)}
              >
                <option value="">请选择代理</option>
                {active.map((agent) => (
                  <option key={agent.id} value={agent.id}>
                    {agent.name}
                  </option>
                ))}
              </SingleSelect>
            </LabeledField>
            <LabeledField label="分配类型">
              <SingleSelect
                value={form.kind}
                onChange={(event) => change(with_kind(form, event.target.value as AllocationKind))}
              >
                <option value="purchase">已收款的会员码采购</option>
                <option value="trial">免费体验码（使用配额）</option>
              </SingleSelect>
            </LabeledField>
            <LabeledField label="套餐">
              {trial ? (
                <div className="fixed-value">体验版</div>
              ) : (
                <SingleSelect value={form.tier} onChange={(event) => set("tier")(event.target.value)}>
                  <option value="standard">正式会员</option>
                  <option value="coaching">1v1私教</option>
                </SingleSelect>
              )}
            </LabeledField>
            <LabeledField label="会员期限">
              <SingleSelect
                value={form.duration + ":" + form.unit}
                onChange={(event) => {
                  const [duration, unit] = event.target.value.split(":");
                  change({ ...form, duration, unit: unit === "months" ? "months" : "days" });
                }}
              >
                {DURATIONS.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </SingleSelect>
            </LabeledField>
            <LabeledField label="本批数量（张）">
              <input type="number" min={1} max={50} step={1} required {...text("count")} />
            </LabeledField>
            <LabeledField label="每张码包含的套餐积分">
              <input type="number" min={1} max={100000} step={1} required {...text("points")} />
            </LabeledField>
            {!trial && (
              <>
                <LabeledField label="本批已核实采购总金额（元）">
                  <input inputMode="decimal" pattern="[0-9]+(\.[0-9]{1,2})?" required {...text("amount")} />
                </LabeledField>
                <LabeledField label="本批采购凭据号">
                  <input minLength={3} maxLength={80} required {...text("paymentReference")} />
                  <small>同一采购凭据只登记一次，不是自动收款。</small>
                </LabeledField>
              </>
            )}
            <LabeledField label="本次批次单号（用于查询和重试）">
              <input readOnly value={form.reference} />
            </LabeledField>
          </div>
        </fieldset>
        {!reviewing && (
          <button type="submit" className="button" disabled={busy}>
            核对本次分配
          </button>
        )}
      </form>
      {reviewing && (
        <div className="stock-review">
          <p>
            <strong>{"确认分配给 " + agentName}</strong>
          </p>
          <p>
            {(STOCK_TIER_LABELS[form.tier] ?? form.tier) +
              " · " +
              form.duration +
              (UNIT_LABELS[form.unit] ?? form.unit) +
              " · " +
              form.count +
              " 张 · 每张 " +
              form.points +
              " 积分"}
          </p>
          <p>
            {trial
              ? "免费体验码，将占用代理的体验码配额。"
              : "已核实采购总金额：" + form.amount + " 元；凭据号：" + form.paymentReference}
          </p>
          <div className="stock-actions">
            <button type="button" className="button" disabled={busy} onClick={onAllocate}>
              {busy ? "正在分配…" : "确认分配到代理库存"}
            </button>
            <button type="button" disabled={busy} onClick={() => onReview(false)}>
              返回修改
            </button>
            <button type="button" disabled={busy} onClick={onLookUp}>
              查询原批次是否成功
            </button>
          </div>
        </div>
      )}
    </details>
  );
}
