// Which tool usually follows a result, why, and how the result's text is carried over.
import { type TaskRecord, type ToolPrefill } from "./task_record";
import { is_record } from "../native/reply_guards";

export type NextStepMode = "none" | "select" | "result";
export type NextStep = { target?: string; mode?: NextStepMode; reason: string };

const step = (target: string, mode: NextStepMode, reason: string): NextStep => ({ target, mode, reason });
const advice = (reason: string): NextStep => ({ reason });

const NEXT_STEP_TABLE: Record<string, NextStep> = {
  T01: advice("先按诊断建议调整账号，再观察后续发布情况。"),
  T02: step("P09", "result", "口播稿已经完成，接下来安排每个镜头怎么拍。"),
  T03: step("P07", "none", "方向确定后，为这个账号准备选题。"),
  P01: step("P02", "none", "先处理诊断中的风险，再查看每天的账号维护计划。"),
  P02: step("P03", "none", "按计划执行，并为账号明确内容方向。查看计划不代表已完成打卡。"),
  P03: step("P05", "none", "定位确定后，完善昵称、简介等账号展示信息。"),
  P04: step("P07", "none", "参考拆解结论，为自己的账号准备选题。"),
  P05: step("P06", "select", "选择准备使用的一版简介，先检测文案，再完善主页。"),
  P06: advice("结合门店实际情况核对成果，再用于相应的文案场景。"),
  P07: step("P08", "select", "先选定一条选题，再把它写成可以直接说的口播稿。"),
  P08: step("P09", "result", "口播稿已经完成，接下来安排每个镜头怎么拍。"),
  P09: step("P18", "result", "按分镜拍好素材后，再查看手机剪辑的方法。"),
  P10: advice("按方案制作封面，与剪好的视频一起发布；有实际数据后再做复盘。"),
  P11: step("P19", "select", "选出这周准备落实的复盘建议，再安排内容与时间。"),
  P12: advice("根据顾客实际问题使用话术，记录回复情况后再继续沟通。"),
  P13: advice("核对套餐价格和使用规则后，再把文案用于团购商品。"),
  P14: step("P08", "select", "选定一个员工号的具体选题，再写成口播稿。"),
  P15: advice(
    "先核对平台是否有处罚通知和申诉入口。有通知再核对事实、证据及账号类型后提交；只有播放变低时先排查，不把草稿当作处罚结论。",
  ),
  P17: advice("把合适的关键词用到视频标题、描述和相关内容中。"),
  P18: step("P10", "none", "完成剪辑后，为这条视频准备封面。"),
  P19: step("P09", "select", "从一周计划中选一天，用这份口播稿安排拍摄分镜。"),
  P20: step("P07", "none", "根据标签调整方向，准备后续选题。"),
  P21: advice("核对门店时间与规则后，用话术确认顾客的预约信息。"),
  P22: advice("按流程分配工作并执行，记录实际遇到的问题。"),
  P23: advice("按学习总结完成行动，并在“我的学习”中记录执行情况。"),
  C01: advice("先落实诊断中指出的改进，再用新作品的真实数据验证效果。"),
  C02: advice("先调整诊断中指出的转化问题，再记录顾客咨询与到店情况。"),
  C03: step("P07", "none", "结合竞品分析，为自己的门店准备差异化选题。"),
  C04: advice("按排查结果逐条核对历史作品，确认后再到平台处理。"),
  C05: advice("按定制流程落实分工和执行时间，再记录实际问题。"),
  C06: step("P07", "none", "按校准后的内容方向准备选题，再观察新作品的受众。"),
  C07: step("P08", "select", "选定一个体现自己优势的方向，再写成口播稿。"),
  C08: advice("核对活动条件后联系合适的老顾客，记录复购和转介绍反馈。"),
};

const HANDBOOK_STEP = advice("保存本次结营手册，按已确定的计划继续执行。");
const FALLBACK_STEP = advice("先核对成果，再按内容完成实际操作。");

type HandoffTarget = { id: string; field: string; fixed: ToolPrefill; alternative: boolean };

/** The tools that accept a handed-over text, in the order they are offered. */
export const HANDOFF_TARGETS: readonly HandoffTarget[] = [
  { id: "P19", field: "reviewNotes", fixed: {}, alternative: false },
  { id: "P06", field: "copy", fixed: { mode: "检测现有文案" }, alternative: false },
  { id: "P08", field: "topic", fixed: {}, alternative: true },
  { id: "P09", field: "script", fixed: {}, alternative: true },
  { id: "P10", field: "topic", fixed: {}, alternative: true },
  { id: "P18", field: "script", fixed: {}, alternative: true },
];

/** The next tool's input for a text carried over to it. */
export function next_tool_prefill(target: string, text: string): ToolPrefill {
  const entry = HANDOFF_TARGETS.find((candidate) => candidate.id === target);
  if (!entry) throw new Error("请选择可衔接的工具");
  if (text.trim() === "") throw new Error("请先填写要带入的内容");
  return { ...entry.fixed, [entry.field]: text };
}

export type NextStepContext = Record<string, unknown>;

function output_field(data: Record<string, unknown>, key: string): unknown {
  return is_record(data.output) ? data.output[key] : undefined;
}

// The task's input, overlaid by what its structured result says.
export function next_step_context(task: TaskRecord): NextStepContext {
  const context: NextStepContext = { ...(is_record(task.input) ? task.input : {}) };
  const data = task.result_data;
  if (!is_record(data)) return context;
  switch (data.type) {
    case "competitors":
      context.competitorTopicsReady = "yes";
      break;
    case "first-video":
      context.firstVideoReady = "yes";
      break;
    case "tags":
      context.tagScore = output_field(data, "score");
      break;
    case "diagnosis":
      if (is_record(data.input)) Object.assign(context, data.input);
      context.diagnosisGrade = output_field(data, "grade");
      break;
    case "compliance":
    case "benchmark":
      context.mode = output_field(data, "mode");
      break;
  }
  return context;
}

export function next_step_for(tool: string | undefined, context: NextStepContext): NextStep {
  if (tool === "C03" && context.competitorTopicsReady === "yes") {
    return step("P08", "select", "选一条本周建议的题目，接下来写成口播稿。");
  }
  if (tool === "P16" && context.firstVideoReady === "yes") {
    return step("P09", "result", "首条视频已有口播稿，下一步安排镜头，再按方案拍摄和发布。");
  }
  if (tool === "P20" && context.tagScore === "资料不足，无法评分") {
    return advice("先补充作品后台的观众地区和人群数据，再回来重新检查；已有成果会保留。");
  }
  if (tool === "P01" && (context.diagnosisGrade === "违规" || context.violationNotice === "是，已收到违规通知")) {
    return step("P15", "none", "诊断提示可能存在违规，请核对平台通知和真实证据，再准备申诉说明。");
  }
  if (tool === "P04" && context.mode === "抄内容") {
    return step("P08", "result", "把适配自己门店的脚本大纲写成完整口播稿。");
  }
  if (tool === "P06" && context.mode === "建立行业违禁词库") {
    return advice("参考这些风险用语写文案，有完整稿后再选择“检测现有文案”。");
  }
  if (tool === "P06" && context.mode === "检测现有文案") {
    return advice("选择一版改写，核对门店事实和适用条件，再用于对应的简介、标题、评论或视频。");
  }
  if (tool === "P16") {
    return context.preparation === "已有定位和选题"
      ? step("P08", "select", "已有定位和选题，接下来选一条写成口播稿。")
      : step("P03", "none", "先明确账号方向，再准备选题和口播稿。");
  }
  if (tool !== undefined && Object.hasOwn(NEXT_STEP_TABLE, tool)) return NEXT_STEP_TABLE[tool];
  return FALLBACK_STEP;
}

/** The next step of a finished task; a course handbook has none. */
export function next_step_of(task: TaskRecord): NextStep {
  return task.kind === "handbook" ? HANDBOOK_STEP : next_step_for(task.module_id, next_step_context(task));
}
