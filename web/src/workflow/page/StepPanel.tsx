import type { ReactNode } from "react";
import { list_value, record_value, text_value } from "../fields/values";
import { is_cost_billing } from "../api/labels";
import type { WorkflowRecord, WorkflowStep } from "../api/records";
import { candidates_of, capability_name, generation_origin_note, selection_candidates } from "../api/workflow_records";
import { CandidateChoice } from "../steps/CandidateChoice";
import { ManualReviewRecords } from "../steps/ManualReviewRecords";
import { can_confirm_positioning } from "../steps/step_rules";
import { StepOutputView } from "../steps/StepOutputView";
import { useGuidedPage } from "./page_context";
import { choosing_step, day_number } from "./workflow_actions";
import { useWorkflowAction } from "./use_workflow_action";
import { rewrite_key } from "./guided_memory";

const STATUS_LINES: Readonly<Record<string, string>> = {
  queued: "排队中",
  running: "正在生成",
  checking: "正在检查",
  failed: "本步骤尚未完成",
  cancelled: "本步骤已取消",
  completed: "正在读取保存的正文",
};

const drop = () => undefined;

function SelectionPanels({ workflow, step }: { workflow: WorkflowRecord; step: WorkflowStep }) {
  const page = useGuidedPage();
  const send = useWorkflowAction();
  const allowed = (action: string) => workflow.allowedActions.includes(action);
  const data = record_value(step.output?.data);
  const pendingDays = list_value(data.pendingSelections).map(text_value);
  const topics = selection_candidates(step.output, "topics");
  const copies = selection_candidates(step.output, "copies");
  const positionings = selection_candidates(step.output, "positionings");
  const scope = page.scope;
  const sameScope =
    scope !== null && scope.profileId === workflow.profileId && scope.platformAccountId === workflow.platformAccountId;
  const panels: ReactNode[] = [];

  if (allowed("select_topic") && topics.length > 0) {
    panels.push(
      <CandidateChoice
        key={step.taskId + ":topics"}
        title="选择一条选题"
        items={topics}
        selectedId={workflow.selectedTopicId}
        buttonLabel="确认这条选题"
        pending={page.locked}
        onConfirm={(topicId) => void send({ action: "select_topic", taskId: step.taskId, topicId }).catch(drop)}
      />,
    );
  }
  if (allowed("select_script") && copies.length > 0) {
    panels.push(
      <CandidateChoice
        key={step.taskId + ":copies"}
        title="选择口播版本"
        items={copies}
        selectedId={workflow.selectedCopyVersionId}
        buttonLabel="确认这版口播与时长"
        pending={page.locked}
        onConfirm={(copyVersionId) =>
          void send({ action: "select_script", taskId: step.taskId, copyVersionId }).catch(drop)
        }
      />,
    );
  }
  if (allowed("select_script")) {
    list_value(data.days).forEach((value, position) => {
      const day = record_value(value);
      const items = candidates_of(day.copies, "copies");
      if (items.length === 0 || !pendingDays.includes(text_value(day.dayId))) return;
      const title = `发布日 ${day_number(step.stepKey, position)}：选择口播`;
      panels.push(
        <CandidateChoice
          key={step.taskId + ":day:" + position}
          title={title}
          groupName={title + ":" + step.taskId}
          items={items}
          selectedId={text_value(day.selectedCopyVersionId)}
          buttonLabel="确认这一天的口播"
          pending={page.locked}
          onConfirm={(copyVersionId) =>
            void send({ action: "select_script", taskId: step.taskId, copyVersionId, dayIndex: position }).catch(drop)
          }
        />,
      );
    });
  }
  if (
    can_confirm_positioning(workflow, step) &&
    scope?.canActivatePositioning &&
    sameScope &&
    positionings.length > 0
  ) {
    const activate = (variant: string) => {
      const body = {
        profileId: workflow.profileId,
        platformAccountId: workflow.platformAccountId,
        sourceTaskId: step.taskId,
        variant,
        expectedVersion: scope.positioningVersion || 0,
        idem: crypto.randomUUID(),
      };
      return page.run(async () => {
        const saved = await page.api.activatePositioning(body);
        if (page.isOpen()) page.setScope(saved);
      });
    };
    panels.push(
      <CandidateChoice
        key={step.taskId + ":positionings"}
        title="确认当前生效的定位"
        items={positionings}
        buttonLabel="确认生效（历史成果保留）"
        pending={page.locked}
        onConfirm={(variant) => void activate(variant).catch(drop)}
      />,
    );
  }
  return <>{panels}</>;
}

interface Props {
  workflow: WorkflowRecord;
  step: WorkflowStep;
  index: number;
  onRewrite: (step: WorkflowStep) => void;
}

/** One step: its heading, publishing days, saved review records and output, or its status. */
export function StepPanel({ workflow, step, index, onRewrite }: Props) {
  const page = useGuidedPage();
  const { catalog, locked } = page;
  const days = list_value(step.output?.data.days).map(record_value);
  const rewritable =
    (!is_cost_billing(catalog?.billingBasis) || is_cost_billing(workflow.billingBasis)) &&
    (catalog?.tools.find((tool) => tool.id === step.toolId)?.allowedModes.includes("rewrite") ?? false);
  const choosing = choosing_step(workflow)?.taskId === step.taskId;
  const storedRewrite = page.memory.pendingCreates[rewrite_key(workflow.id, step.taskId)];
  const output = step.output;
  return (
    <section className="panel r1-result-step">
      <h2>
        第 {index + 1} 步 · {capability_name(step.toolId)}
      </h2>
      {days.map((day, position) => (
        <p key={position}>发布安排：{text_value(day.date) || `建议发布日 ${position + 1}`}</p>
      ))}
      <ManualReviewRecords workflow={workflow} taskId={step.taskId} />
      {output ? (
        <StepOutputView
          output={output}
          origin={generation_origin_note(step.generationOrigin)}
          selection={choosing ? <SelectionPanels workflow={workflow} step={step} /> : null}
          actions={
            <div className="r1-actions">
              {page.renderResultActions?.({
                id: step.taskId,
                result: step.result,
                title: output.title,
                printText: output.bodyMarkdown,
              })}
              {rewritable ? (
                <button type="button" className="button secondary" disabled={locked} onClick={() => onRewrite(step)}>
                  {storedRewrite ? "核对上次改写" : "改写这份结果"}
                </button>
              ) : null}
            </div>
          }
        />
      ) : (
        <>
          {STATUS_LINES[step.status] ? <p role="status">{STATUS_LINES[step.status]}</p> : null}
          {step.error ? <p className="error">{step.error}</p> : null}
        </>
      )}
    </section>
  );
}
