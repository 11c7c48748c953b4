// The words for a conversation task's status, on the task's card and in the thread's list.
export const TaskStatusLabels: Readonly<Record<string, string>> = {
  queued: "排队中",
  running: "正在生成",
  checking: "正在检查",
  completed: "已保存",
  failed: "未完成",
  cancelled: "已取消",
};

/** The status's words, else the status as the service named it. */
export function task_status_label(status: string): string {
  return TaskStatusLabels[status] ?? status;
}
