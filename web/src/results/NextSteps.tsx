import { useState, type ReactNode } from "react";
import { result_display_text } from "../ui/result_display_text";
import { HANDOFF_TARGETS, next_step_of, next_tool_prefill, type NextStep } from "./next_step";
import {
  appeal_prefill,
  bio_choices,
  competitor_topics,
  difference_topics,
  employee_versions,
  outline_for_handoff,
  script_for_handoff,
  storyboard_for_handoff,
  weekly_days,
} from "./result_extractions";
import {
  find_tool,
  origin_mode,
  tool_usable,
  type ContinueToTool,
  type TaskRecord,
  type ToolPrefill,
  type ToolRecord,
} from "./task_record";
import { ToolCode } from "./tool_codes";

export type TopicSelection = { selected: boolean; value: string; onChange: (text: string) => void };

type ResultHandoff = "script" | "storyboard" | "outline" | "content";

type ChoiceSet = {
  kind: "topic" | "employee" | "day" | "bio";
  legend: string;
  className?: string;
  items: Array<{ id: string; label: string; text: string }>;
  editLabel: string;
  rows: number;
};

const SCRIPT_SOURCES: string[] = [ToolCode.trialScript, ToolCode.videoScript, ToolCode.firstVideo];

// Which part of the result a `result` step carries over.
function result_handoff(source: string | undefined, target: string | undefined): ResultHandoff {
  if (target === ToolCode.shotList && source !== undefined && SCRIPT_SOURCES.includes(source)) return "script";
  if (source === ToolCode.shotList && target === ToolCode.phoneEditing) return "storyboard";
  if (source === ToolCode.benchmarkBreakdown && target === ToolCode.videoScript) return "outline";
  return "content";
}

function extracted(task: TaskRecord, handoff: ResultHandoff): string | undefined {
  if (handoff === "script") return script_for_handoff(task);
  if (handoff === "storyboard") return storyboard_for_handoff(task);
  if (handoff === "outline") return outline_for_handoff(task);
  return undefined;
}

function initial_text(task: TaskRecord, step: NextStep, source_name: string | undefined): string {
  if (step.mode !== "result") return "";
  const handoff = result_handoff(task.module_id, step.target);
  if (handoff === "content") return result_display_text(task.result ?? "", source_name);
  return extracted(task, handoff) ?? "";
}

function tool_name(tool: ToolRecord): string {
  return tool.name || tool.id;
}

// The first set of choices that the source result offers, if any.
function choice_set(task: TaskRecord): ChoiceSet | undefined {
  const topics = [...competitor_topics(task), ...difference_topics(task)];
  if (topics.length > 0) {
    return {
      kind: "topic",
      legend: "选一条接下来想拍的内容",
      items: topics.map((choice) => ({
        id: choice.id,
        label: `${choice.series} · ${choice.topic}`,
        text: choice.topic,
      })),
      editLabel: "要带入的选题（可以修改）",
      rows: 3,
    };
  }
  const employees = employee_versions(task) ?? [];
  if (employees.length > 0) {
    return {
      kind: "employee",
      legend: "选择这次要准备哪个员工号的内容",
      items: employees.map((version, index) => ({
        id: String(index),
        label: version.employee,
        text: [
          `出镜身份：${version.persona}`,
          `内容角度：${version.angle}`,
          `表达话术：${version.wording}`,
          `拍摄场景：${version.scene}`,
        ].join("\n"),
      })),
      editLabel: "这次要使用的员工方案（可以修改）",
      rows: 6,
    };
  }
  const days = weekly_days(task) ?? [];
  if (days.length > 0) {
    return {
      kind: "day",
      legend: "选择这次要拍哪一天",
      items: days.map((day, index) => ({ id: String(index), label: `${day.day} · ${day.topic}`, text: day.script })),
      editLabel: "要拍的口播稿（可以修改）",
      rows: 6,
    };
  }
  const bios = bio_choices(task) ?? [];
  if (bios.length > 0) {
    return {
      kind: "bio",
      legend: "选择这次要检测的简介",
      className: "bio-choices",
      items: bios.map((bio) => ({ id: bio.id, label: bio.label, text: bio.text })),
      editLabel: "要检测的简介（可以修改）",
      rows: 3,
    };
  }
  return undefined;
}

function paste_label(source: string | undefined): string {
  if (source === ToolCode.dataReview) return "这周准备落实的复盘建议";
  if (source === ToolCode.topicLibrary || source === ToolCode.firstVideo) return "选定一条选题";
  if (source === ToolCode.weeklyBatch) return "这次要拍的完整口播稿";
  return "这次要使用的一条内容";
}

const RESULT_SUMMARIES: Record<ResultHandoff, string> = {
  script: "查看或调整要带入的口播稿",
  storyboard: "查看或调整要带入的镜头安排",
  outline: "查看或调整要带入的脚本大纲",
  content: "查看或调整要带入的内容",
};

function handoff_note(task: TaskRecord, handoff: ResultHandoff): string | undefined {
  const found = extracted(task, handoff) !== undefined;
  if (handoff === "outline") {
    return found ? undefined : "这份旧记录未单独保存脚本大纲。请展开上方内容框，粘贴要使用的大纲后继续。";
  }
  if (handoff === "storyboard") {
    return found
      ? "已带入逐镜安排。进入剪辑工具后，请补充实际拍到的素材。"
      : "这份旧记录未单独保存镜头安排。请展开上方内容框，粘贴需要的分镜或实际素材说明后继续。";
  }
  if (handoff === "script") {
    if (!found) return "这份旧记录未单独保存口播稿。请展开上方内容框，粘贴要拍摄的口播正文后继续。";
    return task.module_id === ToolCode.firstVideo
      ? "仅带入口播稿。选题、封面和发布设置仍保留在本份成果中。"
      : "仅带入口播稿。标题、发布配文和自检仍保留在本份成果中。";
  }
  return undefined;
}

function unusable_line(tool: ToolRecord): string {
  if (tool.generation?.available === false) return tool.generation.reason ?? "";
  if (tool.enabled !== true) return "这个工具暂时暂停，可以先按当前成果完成准备。";
  return "你的会员暂不能使用这个工具，可以先按当前成果完成准备。";
}

/** A folded part whose content is drawn only while it is open: a whole result carried over is not
 *  held in a closed text box, which the page would lay out all the same. */
function Folded({ summary, children }: { summary: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <details onToggle={(event) => setOpen(event.currentTarget.open)}>
      <summary>{summary}</summary>
      {open ? children : null}
    </details>
  );
}

/** "建议下一步": the tool that usually follows this result, with the part of it to carry over. */
export function NextSteps({
  task,
  modules,
  onContinue,
  topicSelection,
}: {
  task: TaskRecord;
  modules: readonly ToolRecord[];
  onContinue: ContinueToTool;
  topicSelection?: TopicSelection;
}) {
  const step = next_step_of(task);
  const source = task.module_id;
  const target = find_tool(modules, step.target);
  const [ownText, setOwnText] = useState(() => initial_text(task, step, find_tool(modules, source)?.name));
  const [chosen, setChosen] = useState<string | null>(null);
  const [otherText, setOtherText] = useState("");

  const text = topicSelection ? topicSelection.value : ownText;
  const setText = topicSelection ? topicSelection.onChange : setOwnText;
  const choices = target ? choice_set(task) : undefined;
  const handoff = step.mode === "result" ? result_handoff(source, step.target) : undefined;

  const origin = origin_mode(task);
  const lead =
    origin === "simulation"
      ? target
        ? `这是演练记录。下一步可演练“${tool_name(target)}”的填写和提交。`
        : "本次操作演练已完成。正式内容接入后，再按成果安排实际操作。"
      : origin === "model"
        ? step.reason
        : "这份记录的生成来源未记录，请先核对内容，再决定是否继续使用。";

  const text_area = (label: string, rows: number, placeholder?: string) => (
    <label>
      {label}
      <textarea rows={rows} value={text} placeholder={placeholder} onChange={(event) => setText(event.target.value)} />
    </label>
  );

  function choice_area(): ReactNode {
    if (choices) {
      return (
        <>
          <fieldset className={choices.className}>
            <legend>{choices.legend}</legend>
            <div className="handoff-buttons">
              {choices.items.map((item) => (
                <button
                  key={item.id}
                  type="button"
                  className="button secondary"
                  aria-pressed={chosen === item.id}
                  onClick={() => {
                    setChosen(item.id);
                    setText(item.text);
                  }}
                >
                  {item.label}
                  {chosen === item.id ? " ✓" : ""}
                </button>
              ))}
            </div>
          </fieldset>
          {chosen !== null ? text_area(choices.editLabel, choices.rows) : null}
        </>
      );
    }
    if (step.mode === "select" && topicSelection) {
      return topicSelection.selected ? (
        <Folded summary="查看或调整已选选题">{text_area("要带入的选题", 3)}</Folded>
      ) : (
        <p role="status">请先在上方选中一条选题。</p>
      );
    }
    if (step.mode === "select") {
      const placeholder =
        source === ToolCode.weeklyBatch
          ? "粘贴这一天的完整口播稿，不能只填选题。若旧计划没有稿件，请先到口播文案工具补齐。"
          : "从上方成果选一条，粘贴到这里。只带入这一条内容。";
      return text_area(paste_label(source), 3, placeholder);
    }
    if (handoff) return <Folded summary={RESULT_SUMMARIES[handoff]}>{text_area("要带入的内容", 5)}</Folded>;
    return null;
  }

  function go_on(tool: ToolRecord) {
    let prefill: ToolPrefill =
      step.mode !== "none" ? next_tool_prefill(tool.id, text) : tool.id === ToolCode.appeal ? appeal_prefill(task) : {};
    const bio = choices?.kind === "bio" ? bio_choices(task)?.find((choice) => choice.id === chosen) : undefined;
    if (tool.id === ToolCode.copyCompliance && bio) prefill = { ...prefill, accountType: bio.accountType };
    void onContinue(tool, prefill, task);
  }

  const alternatives = HANDOFF_TARGETS.filter(
    (entry) => entry.alternative && entry.id !== source && entry.id !== step.target,
  )
    .map((entry) => find_tool(modules, entry.id))
    .filter(tool_usable);
  const note = handoff ? handoff_note(task, handoff) : undefined;
  const can_go = tool_usable(target) && (step.mode === "none" || text.trim() !== "");

  return (
    <section className="result-next handoff" aria-label="建议下一步">
      <h3>{target ? `下一步：${tool_name(target)}` : "下一步"}</h3>
      <p>{lead}</p>
      {target ? (
        <>
          {choice_area()}
          {note ? <p>{note}</p> : null}
          <button type="button" className="button" disabled={!can_go} onClick={() => go_on(target)}>
            下一步：{tool_name(target)}
          </button>
          {tool_usable(target) ? null : <p>{unusable_line(target)}</p>}
          <small>
            {step.mode === "none"
              ? "沿用当前账号，进入后填写下一步需要的真实信息。"
              : "沿用当前账号，带入内容后可检查和修改。"}
            进入工具不扣分，提交生成任务才使用额度。
          </small>
        </>
      ) : null}
      {alternatives.length > 0 ? (
        <details className="handoff-alternatives">
          <summary>其他工具（可选）</summary>
          <label>
            想用于其他工具的内容
            <textarea
              rows={3}
              value={otherText}
              placeholder="填写需要带入的文字，再点击下面的工具。"
              onChange={(event) => setOtherText(event.target.value)}
            />
          </label>
          <div className="handoff-buttons">
            {alternatives.map((tool) => (
              <button
                key={tool.id}
                type="button"
                className="button secondary"
                disabled={otherText.trim() === ""}
                onClick={() => void onContinue(tool, next_tool_prefill(tool.id, otherText), task)}
              >
                {tool_name(tool)}
              </button>
            ))}
          </div>
        </details>
      ) : null}
    </section>
  );
}
