import { formatBeijingTime } from "../ui/formatting";
import type { ActionRecord } from "./learning_records";
import { actionStateText, actionToolLine, hasTool, toolName, type ToolEntry } from "./learning_rules";
import { ActionPlanForm, type NewAction } from "./ActionPlanForm";

export interface ActionPanelProps {
  actions: readonly ActionRecord[];
  member: boolean;
  busy: boolean;
  tools: readonly ToolEntry[];
  offered: readonly ToolEntry[];
  enrollmentId: string;
  now: number;
  onTick: (id: string, done: boolean) => void;
  onOpenTool: (action: ActionRecord) => void;
  onOpenSource: (taskId: string) => void;
  onAdd: (action: NewAction) => Promise<unknown>;
}

/** "三天落地行动": the enrolment's actions; a member ticks them, opens their tools and adds more. */
export function ActionPanel({
  actions,
  member,
  busy,
  tools,
  offered,
  enrollmentId,
  now,
  onTick,
  onOpenTool,
  onOpenSource,
  onAdd,
}: ActionPanelProps) {
  return (
    <section className="panel">
      <h2>三天落地行动</h2>
      {actions.map((action) => (
        <div key={action.id} className="action-row" id={"action-" + action.id}>
          <div>
            <strong className="preserve">{action.title}</strong>
            <small>{actionStateText(action, now)}</small>
            <small>{"截止：" + formatBeijingTime(action.due) + "（北京时间）"}</small>
            {action.source_task_id ? (
              <button
                type="button"
                className="text-button"
                onClick={() => onOpenSource(action.source_task_id as string)}
              >
                {"查看来源总结 · 行动 " + (action.source_position + 1)}
              </button>
            ) : null}
            <small>{actionToolLine(action, tools)}</small>
            {action.success_criteria ? (
              <small className="preserve">{"完成标准：" + action.success_criteria}</small>
            ) : null}
            {member ? (
              <div className="action-controls">
                <label>
                  <input
                    type="checkbox"
                    checked={action.done}
                    disabled={busy}
                    onChange={(event) => onTick(action.id, event.target.checked)}
                  />
                  {action.done ? "已完成（取消勾选可改回待完成）" : "标记完成"}
                </label>
                {action.tool_id ? (
                  <button
                    type="button"
                    className="text-button"
                    onClick={() => {
                      if (hasTool(tools, action.tool_id)) onOpenTool(action);
                    }}
                  >
                    {"打开工具：" + toolName(tools, action.tool_id)}
                  </button>
                ) : null}
              </div>
            ) : null}
          </div>
        </div>
      ))}
      {member ? (
        <details className="action-plan-editor">
          <summary>添加一条新行动</summary>
          <ActionPlanForm key={enrollmentId} tools={offered} busy={busy} onAdd={onAdd} />
        </details>
      ) : null}
    </section>
  );
}
