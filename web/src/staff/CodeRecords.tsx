import { TierLabels } from "../shell";
import type { ManagementCode } from "./management_api";
import { RecordTable } from "../ui/DataTable";

const COLUMNS = ["尾号", "套餐", "期限", "包含积分", "兑换状态"];

export function code_duration_text(code: Pick<ManagementCode, "duration" | "unit">): string {
  return code.duration + (code.unit === "months" ? "个月" : "天");
}

export function CodeRecords({ codes }: { codes: readonly ManagementCode[] }) {
  return (
    <section className="panel">
      <h2>全部激活码兑换记录（含历史）</h2>
      <RecordTable
        columns={COLUMNS}
        records={codes}
        empty="还没有激活码记录。"
        cells={(code) => [
          "•••• " + code.hint,
          TierLabels[code.tier] ?? code.tier,
          code_duration_text(code),
          code.points,
          code.redeemed_by ? "已兑换" : "未兑换",
        ]}
      />
      <p className="muted">此处仅显示尾号。新批次可在上方库存中领取未兑换码；未兑换不代表未售出。</p>
    </section>
  );
}
