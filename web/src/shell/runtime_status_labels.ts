import type { RuntimeStatus } from "./account_records";

export interface RuntimeStatusLabels {
  mode: "service-preview" | "simulation" | "controlled-model" | "unknown";
  title: string;
  badge: string;
  notice: string;
  submit: string;
  points: string;
}

/** The texts that describe the service's generation mode. */
export function runtime_status_labels(status: RuntimeStatus | null | undefined): RuntimeStatusLabels {
  const mode = status?.generationMode;
  if (mode === "service-preview") {
    return {
      mode: "service-preview",
      title: "服务联测",
      badge: "AI生成未开通",
      notice: "当前为服务联测，AI生成尚未开通。",
      submit: "提交生成任务",
      points: "积分",
    };
  }
  if (mode === "simulation" || (mode === undefined && status?.model === "simulation")) {
    return {
      mode: "simulation",
      title: "本机演练",
      badge: "演练模式 · 无付费调用",
      notice: "当前为本机演练，不调用真实 AI。",
      submit: "提交演练任务",
      points: "演练积分",
    };
  }
  if (mode === "controlled-model") {
    if (status?.releaseChannel === "stable") {
      return {
        mode: "controlled-model",
        title: "AI服务",
        badge: "已连接",
        notice: "AI生成内容请结合实际情况核对。",
        submit: "提交生成任务",
        points: "积分",
      };
    }
    return {
      mode: "controlled-model",
      title: "受控 AI 测试",
      badge: "受控 AI 测试",
      notice: "当前为受控 AI 测试，尚未正式上线。成果来源以每份记录的标记为准。",
      submit: "提交生成任务",
      points: "积分",
    };
  }
  return {
    mode: "unknown",
    title: "运行状态待确认",
    badge: "状态待确认",
    notice: "当前生成模式尚未确认。成果来源以每份记录的标记为准。",
    submit: "提交生成任务",
    points: "积分",
  };
}
