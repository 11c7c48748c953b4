// The texts of the whole-account export, by where the page runs and how the export ended.

export const BROWSER_VOLUME_PREFIX = "Selvane-账号资料-";

export function browser_volume_name(part: number): string {
  return BROWSER_VOLUME_PREFIX + String(part).padStart(5, "0") + ".json";
}

export function export_outcome_text(complete: boolean, count: number, native: boolean): string {
  if (!complete) return "导出已停止，已处理 " + count + " 个分卷，整账号资料尚未导出完成。";
  return native
    ? "已保存全部 " + count + " 个分卷。请将同一批导出的文件一起保留。"
    : "已发起全部 " + count + " 个分卷下载，请在浏览器下载列表核对是否完整。";
}

export function export_failure_text(error: string, count: number): string {
  return error + " 已处理 " + count + " 个分卷；尚未确认整账号导出完成。";
}

export function export_progress_text(count: number, native: boolean): string {
  return (native ? "已保存" : "已发起下载") + " " + count + " 个分卷，正在继续。请完成系统保存或取消。";
}
