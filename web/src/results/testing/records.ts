// Task and tool records for the result tests.
import type { TaskRecord, ToolRecord } from "../task_record";

export function tool(id: string, name: string, fields: Partial<ToolRecord> = {}): ToolRecord {
  return { id, name, allowed: true, enabled: true, generation: { available: true }, ...fields };
}

export function completed_task(fields: Partial<TaskRecord> = {}): TaskRecord {
  return {
    id: "task-1",
    module_id: "P08",
    profile_id: "profile-1",
    kind: "tool",
    status: "completed",
    result: "# 60秒口播脚本\n\n正文",
    generation_origin: { mode: "model" },
    ...fields,
  };
}

export function topic_items(count = 20) {
  return Array.from({ length: count }, (_, index) => ({ category: `类别${index + 1}`, topic: `选题${index + 1}` }));
}

export function topic_task(fields: Partial<TaskRecord> = {}): TaskRecord {
  return completed_task({
    module_id: "P07",
    result: "# 20条分类选题库\n\n## 一\n甲\n## 二\n乙",
    result_data: {
      type: "topics",
      items: topic_items(),
      guidance: { usageOrder: "先拍第1条。", complianceNotes: ["核对价格", "核对地址"] },
    },
    ...fields,
  });
}
