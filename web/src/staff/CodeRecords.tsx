import { TierLabels } from "../shell/account_records";
import type { ManagementCode } from "./management_api";
import { DataTable } from "../ui/DataTable";

const COLUMNS = ["尾号", "套餐", "期限", "包含积分", "兑换状态"];

export function code_duration_text(code: Pick<ManagementCode, "duration" | "unit">): string {
  return code.duration + (code.unit === "months" ? "个月" : "天");
}

export function CodeRecords({ codes }: { codes: readonly ManagementCode[] }) {
  return (
    <section className="panel">
      <h2>全部激活码兑换记录（含历史）</h2>
      <DataTable columns={COLUMNS}>
        {codes.length === 0 ? (
          <tr>
            <td colSpan={COLUMNS.length}>还没有激活码记录。</td>
          </tr>
        ) : (
          codes.map((code) => (
            <tr key={code.id}>
              <td data-label="尾号">{"•••• " + code.hint}</td>
              <td data-label="套餐">{TierLabels[code.tier] ?? code.tier}</td>
              <td data-label="期限">{code_duration_text(code)}</td>
              <td data-label="包含积分">{code.points}</td>
              <td data-label="兑换状态">{code.redeemed_by ? "已兑换" : "未兑换"}</td>
            </tr>
          ))
        )}
      </DataTable>
      <p className="muted">此处仅显示尾号。新批次可在上方库存中领取未兑换码；未兑换不代表未售出。</p>
    </section>
  );
}
