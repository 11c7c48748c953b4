import { useEffect, useMemo, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message, is_outcome_unknown } from "../native/request_error";
import { ArrowRightIcon } from "../ui/icons";
import { useSingleFlight } from "../ui/useSingleFlight";
import { COST_BILLING_BASIS } from "../workflow/api/labels";
import type { CatalogSnapshot, WorkflowRecord, WorkflowStep } from "../workflow/api/records";
import { find_capability } from "../workflow/catalogue/capabilities";
import { workflow_api, type WorkflowActionBody } from "../workflow/api/workflow_api";
import {
  candidates_of,
  capability_name,
  generation_origin_note,
  selection_candidates,
} from "../workflow/api/workflow_records";
import { CAPABILITY_UNAVAILABLE_TEXT } from "../workflow/fields/metadata";
import { StepFieldControl } from "../workflow/fields/StepFieldControl";
import { list_value, record_value, text_value, type FormValues } from "../workflow/fields/values";
import { action_body } from "../workflow/page/workflow_actions";
import { CandidateChoice } from "../workflow/steps/CandidateChoice";
import { ManualReviewRecords } from "../workflow/steps/ManualReviewRecords";
import { ReviewConfirmationPanel } from "../workflow/steps/ReviewConfirmationPanel";
import { StepOutputView } from "../workflow/steps/StepOutputView";
import {
  build_supplement_input,
  can_confirm_positioning,
  continue_action_label,
  FEEDBACK_KEY,
  locked_supplement_fields,
  supplement_fields,
} from "../workflow/steps/step_rules";
import type { ConversationTask } from "./conversation_records";
import { topic_list_data } from "./topic_list";
import { TopicListContent } from "./TopicListContent";
import {
  read_pending_action,
  read_pending_positioning,
  store_pending_action,
  store_pending_positioning,
  type PendingPositioning,
  type PendingWorkflowAction,
} from "./workflow_card_storage";

export const TaskStatusLabels: Readonly<Record<string, string>> = {
  queued: "排队中",
  running: "正在生成",
  checking: "正在检查",
  completed: "已保存",
  failed: "未完成",
  cancelled: "已取消",
};

export interface ConversationWorkflowCardProps {
  accountId: string;
  task: ConversationTask;
  workflow: WorkflowRecord | null;
  readError: string;
  onRetryRead: () => void;
  request: RequestFunction;
  catalog: CatalogSnapshot | null;
  onWorkflow: (record: WorkflowRecord) => void;
  onCatalog: (catalog: CatalogSnapshot) => void;
  onOpenManual: (workflowId: string) => void;
}

type ActionFields = { action: string } & Record<string, unknown>;

const SUPPLEMENT_STATES = new Set(["needs_input", "needs_review"]);

function status_label(status: string): string {
  return TaskStatusLabels[status] ?? status;
}

interface SupplementProps {
  workflow: WorkflowRecord;
  step: WorkflowStep;
  locked: boolean;
  onSend: (input: Record<string, unknown>) => Promise<void>;
}

/** Missing material or a correction for the step the workflow waits on. */
function ConversationSupplementForm({ workflow, step, locked, onSend }: SupplementProps) {
  const [values, setValues] = useState<FormValues>({});
  const [error, setError] = useState("");
  const cost = workflow.billingBasis === COST_BILLING_BASIS;
  const lockedFields = locked_supplement_fields(workflow);
  const fields = supplement_fields(step.toolId, lockedFields).filter(
    (field) =>
      workflow.missingFields.includes(field.key) ||
      (cost && field.kind === "matrix" && workflow.missingFields.includes("matrixAccountMaterials")),
  );
  const feedback = values[FEEDBACK_KEY];

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (locked) return;
    let input: Record<string, unknown>;
    try {
      input = build_supplement_input(step.toolId, values, lockedFields, cost);
    } catch (failure) {
      setError(error_message(failure, "请补充真实资料或修改意见。"));
      return;
    }
    setError("");
    try {
      await onSend(input);
    } catch (failure) {
      setError(error_message(failure, "补充尚未保存，请按原请求核对。"));
    }
  };

  return (
    <form className="conversation-workflow-supplement" onSubmit={(event) => void submit(event)}>
      <h4>{workflow.state === "needs_review" ? "核对这一步的内容" : "补充这一步的资料"}</h4>
      <p>只填写当前缺少的真实资料或具体修改意见；已保存内容保留。</p>
      {fields.length > 0 ? (
        <div className="conversation-workflow-fields">
          {fields.map((field) => (
            <StepFieldControl
              key={field.key}
              field={{ ...field, required: false }}
              value={values[field.key]}
              costBilling={cost}
              onChange={(value) => setValues((held) => ({ ...held, [field.key]: value }))}
            />
          ))}
        </div>
      ) : null}
      <label>
        修改与核对意见（选填）
        <textarea
          rows={3}
          maxLength={5000}
          placeholder="例如：请删去未核实的经历，并按我提供的实际材料修改"
          value={typeof feedback === "string" ? feedback : ""}
          onChange={(event) => setValues((held) => ({ ...held, [FEEDBACK_KEY]: event.target.value }))}
        />
      </label>
      {error ? (
        <p className="conversation-error" role="alert">
          {error}
        </p>
      ) : null}
      <button type="submit" className="button" disabled={locked}>
        提交补充并继续当前步骤
      </button>
    </form>
  );
}

/** One task a message started: its steps with their saved results inline, and every action the
 *  workflow allows now. Each write is kept until its outcome is known and re-checked unchanged. */
export function ConversationWorkflowCard(props: ConversationWorkflowCardProps) {
  const { accountId, task, workflow, readError, onRetryRead, request, catalog, onWorkflow, onCatalog } = props;
  const workflowId = task.workflowId;
  const api = useMemo(() => workflow_api(request), [request]);
  const [pendingAction, setPendingAction] = useState(() => read_pending_action(accountId, workflowId));
  const [pendingPositioning, setPendingPositioning] = useState(() => read_pending_positioning(accountId, workflowId));
  const [error, setError] = useState("");
  const [unknown, setUnknown] = useState(false);
  const [note, setNote] = useState("");
  const [accepted, setAccepted] = useState(false);
  const [cancelOpen, setCancelOpen] = useState(false);
  const flight = useSingleFlight();
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const requesting = flight.busy !== null;
  const locked = requesting || pendingAction !== undefined || pendingPositioning !== undefined;
  const last = workflow?.steps.at(-1);
  const lastDone = last !== undefined && last.status === "completed" && last.output !== undefined;
  const allowed = (action: string) => workflow?.allowedActions.includes(action) === true;
  const scope = catalog?.scopes.find(
    (entry) => entry.profileId === workflow?.profileId && entry.platformAccountId === workflow?.platformAccountId,
  );

  const keep_action = (record?: PendingWorkflowAction) => {
    store_pending_action(accountId, workflowId, record);
    setPendingAction(record);
  };
  const keep_positioning = (record?: PendingPositioning) => {
    store_pending_positioning(accountId, workflowId, record);
    setPendingPositioning(record);
  };

  const send_body = (body: WorkflowActionBody) =>
    flight.run(true, async () => {
      setError("");
      keep_action(body);
      try {
        const reply = await api.action(body);
        if (!shown.current) return;
        keep_action(undefined);
        setUnknown(false);
        setCancelOpen(false);
        setAccepted(false);
        setNote("");
        onWorkflow(reply);
      } catch (failure) {
        if (!shown.current) return;
        const outcomeUnknown = is_outcome_unknown(failure);
        setUnknown(outcomeUnknown);
        if (!outcomeUnknown) keep_action(undefined);
        setError(error_message(failure, "操作暂未完成，请按原请求核对。"));
      }
    });

  const send = async (fields: ActionFields) => {
    if (!workflow || pendingAction || pendingPositioning || requesting) return;
    await send_body(action_body(workflow, fields));
  };

  const recheck_action = () => {
    if (pendingAction && !requesting) void send_body(pendingAction);
  };

  const activate = (variant: string) => {
    if (!workflow || !last || requesting || pendingAction) return;
    if (!scope?.canActivatePositioning && !pendingPositioning) return;
    if (pendingPositioning && pendingPositioning.variant !== variant) {
      setError("上次定位确认结果未明，请先按原请求核对。");
      return;
    }
    const body: PendingPositioning = pendingPositioning ?? {
      profileId: workflow.profileId,
      platformAccountId: workflow.platformAccountId,
      sourceTaskId: last.taskId,
      variant,
      expectedVersion: scope?.positioningVersion ?? 0,
      idem: crypto.randomUUID(),
    };
    void flight.run(true, async () => {
      setError("");
      keep_positioning(body);
      try {
        await api.activatePositioning(body);
        const fresh = await api.catalog({
          profileId: workflow.profileId,
          platformAccountId: workflow.platformAccountId,
        });
        if (!shown.current) return;
        onCatalog(fresh);
        keep_positioning(undefined);
        setUnknown(false);
      } catch (failure) {
        if (!shown.current) return;
        const outcomeUnknown = is_outcome_unknown(failure);
        setUnknown(outcomeUnknown);
        if (!outcomeUnknown) keep_positioning(undefined);
        setError(
          error_message(failure, "定位确认尚未完成。") + (outcomeUnknown ? " 请按原请求核对，勿重新选择。" : ""),
        );
      }
    });
  };

  const recheck_positioning = () => {
    if (pendingPositioning) activate(pendingPositioning.variant);
  };

  const recheck_buttons = (
    <>
      {pendingAction ? (
        <button type="button" className="button secondary" disabled={requesting} onClick={recheck_action}>
          按原请求核对
        </button>
      ) : null}
      {pendingPositioning ? (
        <button type="button" className="button secondary" disabled={requesting} onClick={recheck_positioning}>
          按原定位请求核对
        </button>
      ) : null}
    </>
  );

  const actions = () => {
    if (!workflow) return null;
    const output = lastDone ? last.output : undefined;
    const topics = allowed("select_topic") ? selection_candidates(output, "topics") : [];
    const copies = allowed("select_script") ? selection_candidates(output, "copies") : [];
    const data = record_value(output?.data);
    const waiting = list_value(data.pendingSelections).map(text_value);
    const days = allowed("select_script")
      ? list_value(data.days).flatMap((entry) =>
          typeof entry === "object" && entry !== null ? [record_value(entry)] : [],
        )
      : [];
    const positionings =
      output && scope?.canActivatePositioning && last && can_confirm_positioning(workflow, last)
        ? selection_candidates(output, "positionings")
        : [];
    const supplement = allowed("continue") && SUPPLEMENT_STATES.has(workflow.state) && last !== undefined;
    return (
      <div className="conversation-workflow-actions">
        {error ? (
          <p className="conversation-error" role="alert">
            {error}
            {recheck_buttons}
          </p>
        ) : null}
        {!error && pendingAction ? (
          <p className="conversation-workflow-progress" role="status">
            {unknown ? "原操作结果尚不确定，请按原请求核对。" : "正在处理原操作…"}
            {recheck_buttons}
          </p>
        ) : null}
        {!error && !pendingAction && pendingPositioning ? (
          <p className="conversation-workflow-progress" role="status">
            定位确认结果尚不确定。
            {recheck_buttons}
          </p>
        ) : null}
        {topics.length > 0 && last ? (
          <CandidateChoice
            title="选择一条选题"
            items={topics}
            buttonLabel="确认这条选题"
            pending={locked}
            selectedId={workflow.selectedTopicId}
            groupName={workflow.id + ":topics"}
            onConfirm={(topicId) => void send({ action: "select_topic", taskId: last.taskId, topicId })}
          />
        ) : null}
        {copies.length > 0 && last ? (
          <CandidateChoice
            title="选择口播版本"
            items={copies}
            buttonLabel="确认这版口播与时长"
            pending={locked}
            selectedId={workflow.selectedCopyVersionId}
            groupName={workflow.id + ":copies"}
            onConfirm={(copyVersionId) => void send({ action: "select_script", taskId: last.taskId, copyVersionId })}
          />
        ) : null}
        {last
          ? days.map((day, dayIndex) => {
              const items = candidates_of(day.copies, "copies");
              const offered =
                list_value(day.copies).some((copy) => typeof copy === "object" && copy !== null) &&
                typeof day.dayId === "string" &&
                waiting.includes(day.dayId);
              if (!offered) return null;
              return (
                <CandidateChoice
                  key={dayIndex}
                  title={"发布日 " + (dayIndex + 1) + "：选择口播"}
                  items={items}
                  buttonLabel="确认这一天的口播"
                  pending={locked}
                  selectedId={text_value(day.selectedCopyVersionId) || null}
                  groupName={workflow.id + ":day:" + dayIndex}
                  onConfirm={(copyVersionId) =>
                    void send({ action: "select_script", taskId: last.taskId, copyVersionId, dayIndex })
                  }
                />
              );
            })
          : null}
        {positionings.length > 0 ? (
          <CandidateChoice
            title="确认当前生效的定位"
            items={positionings}
            buttonLabel="确认生效（保留历史成果）"
            pending={locked}
            groupName={workflow.id + ":positionings"}
            onConfirm={activate}
          />
        ) : null}
        <ReviewConfirmationPanel
          workflow={workflow}
          pending={locked}
          onConfirm={(action) => send(action as unknown as ActionFields)}
        />
        {supplement && last ? (
          find_capability(last.toolId) ? (
            <ConversationSupplementForm
              key={workflow.id + ":" + workflow.expectedVersion}
              workflow={workflow}
              step={last}
              locked={locked}
              onSend={(input) => send({ action: "continue", input })}
            />
          ) : (
            <p className="conversation-workflow-progress">{CAPABILITY_UNAVAILABLE_TEXT}</p>
          )
        ) : allowed("continue") ? (
          <button type="button" className="button" disabled={locked} onClick={() => void send({ action: "continue" })}>
            {continue_action_label(workflow)}
          </button>
        ) : null}
        {allowed("resume") ? (
          <button type="button" className="button" disabled={locked} onClick={() => void send({ action: "resume" })}>
            恢复原任务
          </button>
        ) : null}
        {allowed("consultant_review") ? (
          <div className="conversation-workflow-review">
            <label>
              实际顾问审核意见
              <textarea rows={3} maxLength={5000} value={note} onChange={(event) => setNote(event.target.value)} />
            </label>
            <div>
              <button
                type="button"
                className="button"
                disabled={locked || note.trim() === ""}
                onClick={() => void send({ action: "consultant_review", approved: true, note: note.trim() })}
              >
                审核通过
              </button>
              <button
                type="button"
                className="button secondary"
                disabled={locked || note.trim() === ""}
                onClick={() => void send({ action: "consultant_review", approved: false, note: note.trim() })}
              >
                退回修改
              </button>
            </div>
          </div>
        ) : null}
        {allowed("customer_accept") ? (
          <div className="conversation-workflow-review">
            <label>
              <input type="checkbox" checked={accepted} onChange={(event) => setAccepted(event.target.checked)} />
              我已核对最终交付内容，确认本项服务完成
            </label>
            <div>
              <button
                type="button"
                className="button"
                disabled={locked || !accepted}
                onClick={() => void send({ action: "customer_accept", confirmed: true })}
              >
                确认交付并结算本项服务
              </button>
            </div>
          </div>
        ) : null}
        {allowed("cancel") ? (
          <details
            className="conversation-workflow-cancel"
            open={cancelOpen}
            onToggle={(event) => setCancelOpen(event.currentTarget.open)}
          >
            <summary>取消后续制作</summary>
            <p>已保存的成果保留，最终计次由后台核对。</p>
            <button
              type="button"
              className="button secondary"
              disabled={locked}
              onClick={() => void send({ action: "cancel" })}
            >
              确认取消后续制作
            </button>
          </details>
        ) : null}
      </div>
    );
  };

  const steps = workflow?.steps ?? [];
  return (
    <div className="conversation-workflow-card">
      <div className="conversation-task-event">
        <span>
          {capability_name(task.toolId)} · {status_label(task.status)}
        </span>
        <button type="button" onClick={() => props.onOpenManual(workflowId)}>
          完整任务与导出 <ArrowRightIcon aria-hidden="true" />
        </button>
      </div>
      {workflow
        ? steps.map((step, index) => {
            const n = index + 1;
            const topicData = step.output ? topic_list_data(step.output.data) : undefined;
            return (
              <div className="conversation-workflow-step" key={step.taskId || index}>
                {steps.length > 1 ? (
                  <p className="conversation-workflow-step-label">
                    第 {n} 步 · {capability_name(step.toolId)}
                  </p>
                ) : null}
                <ManualReviewRecords workflow={workflow} taskId={step.taskId} />
                {step.output ? (
                  <section className="conversation-inline-result" aria-label={"第 " + n + " 步成果"}>
                    <StepOutputView
                      output={step.output}
                      origin={generation_origin_note(step.generationOrigin)}
                      content={topicData ? <TopicListContent data={topicData} output={step.output} /> : undefined}
                    />
                  </section>
                ) : (
                  <p className="conversation-workflow-progress">
                    {TaskStatusLabels[step.status] ?? "正在读取保存的正文"}
                    {step.error ? " · " + step.error : ""}
                  </p>
                )}
              </div>
            );
          })
        : null}
      {readError ? (
        <p className="conversation-error" role="alert">
          {workflow ? "任务进度暂时无法更新，当前显示的是上次读取结果。" : "任务进度暂时无法读取。"} {readError}
          <button type="button" onClick={onRetryRead}>
            重新读取原任务
          </button>
        </p>
      ) : null}
      {!workflow && !readError ? <p className="conversation-workflow-progress">正在读取任务进度…</p> : null}
      {actions()}
    </div>
  );
}
