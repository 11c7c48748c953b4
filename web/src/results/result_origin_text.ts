import { origin_mode, type TaskRecord } from "./task_record";

// Where a completed result came from; the empty text for any other status.
export function result_origin_text(task: TaskRecord): string {
  if (task.status !== "completed") return "";
  const mode = origin_mode(task);
  if (mode === "simulation") return "演练成果";
  if (mode === "model") return "AI 生成";
  return "来源未记录";
}
