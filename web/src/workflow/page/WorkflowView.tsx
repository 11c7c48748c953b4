import { useState } from "react";
import { find_capability } from "../catalogue/capabilities";
import { CAPABILITY_UNAVAILABLE_TEXT } from "../fields/metadata";
import { billing_texts, ProfileSnapshotNote } from "../api/labels";
import type { WorkflowRecord, WorkflowStep } from "../api/records";
import { deliverable_label } from "../api/workflow_records";
import { ReviewConfirmationPanel } from "../steps/ReviewConfirmationPanel";
import { locked_supplement_fields } from "../steps/step_rules";
import { StepSupplementForm } from "../steps/StepSupplementForm";
import { useGuidedPage } from "./page_context";
import { RewritePanel } from "./RewritePanel";
import { StepPanel } from "./StepPanel";
import { useWorkflowAction } from "./use_workflow_action";
import { is_cost_billed, primary_actions, settlement_text, shows_supplement, status_text } from "./workflow_actions";

const drop = () => undefined;

function Summary({ workflow }: { workflow: WorkflowRecord }) {
  const page = useGuidedPage();
  const { locked, catalog } = page;
  const [cancelOpen, setCancelOpen] = useState(false);
  const [consultantOpen, setConsultantOpen] = useState(false);
  const [note, setNote] = useState("");
  const [accepted, setAccepted] = useState(false);
  const send = useWorkflowAction(() => {
    setConsultantOpen(false);
    setAccepted(false);
    setCancelOpen(false);
  });
  const cost = is_cost_billed(workflow);
  const last = workflow.steps.at(-1);
  const allowed = (action: string) => workflow.allowedActions.includes(action);
  const snapshotNote = cost && catalog?.businessProfile && catalog.businessProfile.version !== workflow.profileVersion;

  return (
    <section className="panel r1-workflow-summary">
      <div className="r1-status">
        <strong role="status">{status_text(workflow)}</strong>
        <p>{settlement_text(workflow)}</p>
      </div>
      {snapshotNote ? <p className="r1-callout">{ProfileSnapshotNote}</p> : null}
      <details className="r1-workflow-details">
        <summary>任务详情与交付范围</summary>
        <p>已保存的中间内容可以继续使用。关闭页面不会取消任务。</p>
        <ol className="r1-steps">
          {workflow.deliveryChecklist.map((item, index) => (
            <li key={index}>{deliverable_label(item)}</li>
          ))}
        </ol>
        {workflow.missingFields.length > 0 ? <p>待补充：{workflow.missingFields.join("、")}</p> : null}
      </details>
      <div className="r1-actions">
        {primary_actions(workflow).map((button) => (
          <button
            key={button.action}
            type="button"
            className="button"
            disabled={locked}
            onClick={() => void send({ action: button.action }).catch(drop)}
          >
            {button.label}
          </button>
        ))}
        {allowed("cancel") ? (
          <button type="button" className="button secondary" disabled={locked} onClick={() => setCancelOpen(true)}>
            取消后续生成
          </button>
        ) : null}
        {allowed("consultant_review") ? (
          <button type="button" className="button secondary" disabled={locked} onClick={() => setConsultantOpen(true)}>
            填写顾问审核
          </button>
        ) : null}
      </div>
      {shows_supplement(workflow) && last ? (
        find_capability(last.toolId) ? (
          <StepSupplementForm
            key={workflow.id + "#" + workflow.expectedVersion}
            toolId={last.toolId}
            lockedFields={locked_supplement_fields(workflow)}
            costBilling={cost}
            pending={locked}
            onSubmit={(input) => send({ action: "continue", input })}
          />
        ) : (
          <p className="r1-callout">{CAPABILITY_UNAVAILABLE_TEXT}</p>
        )
      ) : null}
      <ReviewConfirmationPanel workflow={workflow} pending={locked} onConfirm={(action) => send({ ...action })} />
      {cancelOpen ? (
        <div className="r1-callout" role="group" aria-label="取消后续生成">
          <p>{billing_texts(cost).cancelConfirm}</p>
          <button
            type="button"
            className="button"
            disabled={locked}
            onClick={() => void send({ action: "cancel" }).catch(drop)}
          >
            确认取消后续生成
          </button>
          <button type="button" className="text-button" onClick={() => setCancelOpen(false)}>
            继续保留任务
          </button>
        </div>
      ) : null}
      {consultantOpen ? (
        <div className="r1-callout r1-consultant">
          <label className="r1-field">
            <span>实际审核意见</span>
            <textarea aria-label="实际审核意见" value={note} onChange={(event) => setNote(event.target.value)} />
          </label>
          {[true, false].map((approved) => (
            <button
              key={String(approved)}
              type="button"
              className={approved ? "button" : "button secondary"}
              disabled={locked || note.trim() === ""}
              onClick={() => void send({ action: "consultant_review", approved, note }).catch(drop)}
            >
              {approved ? "确认审核通过" : "退回修改"}
            </button>
          ))}
        </div>
      ) : null}
      {allowed("customer_accept") ? (
        <div className="r1-callout">
          <label className="check-line">
            <input type="checkbox" checked={accepted} onChange={(event) => setAccepted(event.target.checked)} />
            <span>我已核对最终交付内容，确认本项服务完成</span>
          </label>
          <button
            type="button"
            className="button"
            disabled={locked || !accepted}
            onClick={() => void send({ action: "customer_accept", confirmed: true }).catch(drop)}
          >
            确认交付并结算本项服务
          </button>
        </div>
      ) : null}
    </section>
  );
}

/** One workflow: its summary and actions, then every step with its saved output. */
export function WorkflowView() {
  const { workflow, catalog } = useGuidedPage();
  const [rewriting, setRewriting] = useState<WorkflowStep | null>(null);
  if (!workflow || !catalog) return <p role="status">正在读取原任务与保存的步骤…</p>;
  return (
    <>
      <Summary workflow={workflow} />
      {workflow.steps.map((step, index) => (
        <StepPanel key={step.taskId || index} workflow={workflow} step={step} index={index} onRewrite={setRewriting} />
      ))}
      {rewriting ? (
        <RewritePanel key={rewriting.taskId} workflow={workflow} step={rewriting} onClose={() => setRewriting(null)} />
      ) : null}
    </>
  );
}
