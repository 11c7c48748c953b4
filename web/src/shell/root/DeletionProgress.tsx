import { BackupStatusLabels, ReceiptStateLabels, receipt_time, type DeletionReceipt } from "./deletion_receipt";

/** The status of an account deletion as its receipt states it. */
export function DeletionProgress({ receipt }: { receipt: DeletionReceipt }) {
  const due = receipt.deadlineCommitmentPublished ? "期限" : "执行目标";
  return (
    <div className="deletion-status">
      <h2 role="status">{ReceiptStateLabels[receipt.state] ?? receipt.state}</h2>
      <dl>
        <dt>申请时间</dt>
        <dd>{receipt_time(receipt.requestedAt)}</dd>
        <dt>在线清理完成时间</dt>
        <dd>{receipt_time(receipt.onlineErasedAt)}</dd>
        <dt>在线清理{due}</dt>
        <dd>{receipt_time(receipt.onlineDueAt)}</dd>
        <dt>备份清理状态</dt>
        <dd>{BackupStatusLabels[receipt.backupStatus] ?? receipt.backupStatus}</dd>
        <dt>备份清理{due}</dt>
        <dd>{receipt_time(receipt.backupPurgeDueAt)}</dd>
      </dl>
      {!receipt.deadlineCommitmentPublished ? (
        <p>所列时间为处理执行目标；备份机制尚未完成验收，不能据此认定已清理全部备份。</p>
      ) : null}
      <p>必要保留的记录会按实际类别最小化隔离。此页面不提供撤销注销或恢复账号的操作。</p>
    </div>
  );
}
