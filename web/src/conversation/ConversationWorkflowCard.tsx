import type { RequestFunction } from "../native/request_client";
import { ArrowRightIcon } from "../ui/icons";
import type { CatalogSnapshot, WorkflowRecord } from "../workflow/api/records";
import { capability_name } from "../workflow/api/workflow_records";
import type { ConversationTask } from "./conversation_records";
import { task_status_label } from "./task_status";
import { WorkflowCardActions } from "./WorkflowCardActions";
import { WorkflowCardSteps } from "./WorkflowCardSteps";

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

/** One task a message started: its steps with their saved results inline, and every action the
 *  workflow allows now. Each write is kept until its outcome is known and re-checked unchanged. */
export function ConversationWorkflowCard(props: ConversationWorkflowCardProps) {
  const { task, workflow, readError, onRetryRead } = props;
  const workflowId = task.workflowId;
  return (
    <div className="conversation-workflow-card">
      <div className="conversation-task-event">
        <span>
          {capability_name(task.toolId)} · {task_status_label(task.status)}
        </span>
        <button type="button" onClick={() => props.onOpenManual(workflowId)}>
          完整任务与导出 <ArrowRightIcon aria-hidden="true" />
        </button>
      </div>
      {workflow ? <WorkflowCardSteps workflow={workflow} /> : null}
      {readError ? (
        <p className="conversation-error" role="alert">
          {workflow ? "任务进度暂时无法更新，当前显示的是上次读取结果。" : "任务进度暂时无法读取。"} {readError}
          <button type="button" onClick={onRetryRead}>
            重新读取原任务
          </button>
        </p>
      ) : null}
      {!workflow && !readError ? <p className="conversation-workflow-progress">正在读取任务进度…</p> : null}
      <WorkflowCardActions
        accountId={props.accountId}
        workflowId={workflowId}
        workflow={workflow}
        request={props.request}
        catalog={props.catalog}
        onWorkflow={props.onWorkflow}
        onCatalog={props.onCatalog}
      />
    </div>
  );
}
