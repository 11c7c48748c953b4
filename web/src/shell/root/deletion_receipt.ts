/** What the lifecycle commands answer for an account deletion. */
export interface DeletionReceipt {
  state: "accepted" | "settling" | "erasing" | "erased" | "attention_required";
  requestedAt: number;
  onlineDueAt: number;
  onlineErasedAt: number | null;
  backupPurgeDueAt: number | null;
  backupStatus: "unverified" | "pending" | "confirmed";
  deadlineCommitmentPublished: boolean;
}

export const ReceiptStateLabels: Record<DeletionReceipt["state"], string> = {
  accepted: "注销申请已受理，账号访问已停止",
  settling: "正在完成已发送任务的必要结算",
  erasing: "正在清理在线个人业务数据",
  erased: "在线个人业务数据已清理",
  attention_required: "处理需要进一步核查",
};

export const BackupStatusLabels: Record<DeletionReceipt["backupStatus"], string> = {
  unverified: "尚未核验",
  pending: "待完成",
  confirmed: "已核实完成",
};

const TEXT_TIME_UNKNOWN = "尚未确认";

/** A receipt time as a zh-CN local date and time on a 24-hour clock; a time that is none, or that
 *  no date can hold, is unknown. */
export function receipt_time(time: number | null | undefined): string {
  const date = new Date(typeof time === "number" ? time : Number.NaN);
  if (Number.isNaN(date.getTime())) return TEXT_TIME_UNKNOWN;
  return date.toLocaleString("zh-CN", { hour12: false });
}
