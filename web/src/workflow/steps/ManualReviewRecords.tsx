import type { WorkflowRecord } from "../api/records";

function local_time(value: unknown): string {
  const date = new Date(typeof value === "number" || typeof value === "string" ? value : Number.NaN);
  return Number.isNaN(date.getTime()) ? "" : date.toLocaleString("zh-CN", { hour12: false });
}

/** The review confirmations saved for one step. */
export function ManualReviewRecords({ workflow, taskId }: { workflow: WorkflowRecord; taskId: string }) {
  const records = workflow.reviewConfirmations.filter((record) => record.taskId === taskId);
  if (records.length === 0) return null;
  return (
    <div className="r1-callout">
      <p>已保存人工核对记录。原模型待核对标记与风险提示继续保留，不代表平台审核通过。</p>
      {records.map((record, index) => (
        <p key={index}>
          核对时间：{local_time(record.confirmedAt)} · 已核对 {record.noteIndexes.length} 项提示并确认本稿可用于后续制作
        </p>
      ))}
    </div>
  );
}
