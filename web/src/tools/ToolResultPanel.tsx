import { useCallback } from "react";
import { CompletedResultView } from "../results/CompletedResultView";
import { RetryPanel } from "../results/RetryPanel";
import { RevisionForm } from "../results/RevisionForm";
import { RevisionNote } from "../results/RevisionNote";
import { TaskProgress } from "../results/TaskProgress";
import { TaskVersions } from "../results/TaskVersions";
import { tool_usable, type TaskRecord, type ToolRecord } from "../results/task_record";
import { result_status_label } from "../results/task_status";
import { useTaskCancel } from "../results/useTaskCancel";
import {
  format_day,
  useAccount,
  useBusy,
  useNavigate,
  useProgressStale,
  useRequests,
  useRuntimeStatus,
  useSetCurrentTask,
  useSetNotice,
  useSetPageError,
  useShellOperations,
} from "../shell";
import { TOOL_STATE } from "./tool_session";
import { useToolState } from "./use_tool_state";

export interface ToolResultPanelProps {
  task: TaskRecord;
  tool: ToolRecord;
  /** The course a revision is filed under; empty for none. */
  course: string;
}

/** The tool page's current task: its progress with cancellation, its failure with retry, or its
 *  completed result with revision, under the versions of its family. */
export function ToolResultPanel({ task, tool, course }: ToolResultPanelProps) {
  const account = useAccount();
  const status = useRuntimeStatus();
  const { shell_request } = useRequests();
  const navigate = useNavigate();
  const busy = useBusy();
  const stale = useProgressStale();
  const setNotice = useSetNotice();
  const setPageError = useSetPageError();
  const setCurrentTask = useSetCurrentTask();
  const { continue_with_tool, restart_polling, retry_tool_refresh } = useShellOperations();
  const [showForm, setShowForm] = useToolState(TOOL_STATE.showForm);
  const [pending, setPending] = useToolState(TOOL_STATE.pending);
  const cancel = useTaskCancel(task.id);
  const notify = useCallback((text: string) => setNotice(text, "success"), [setNotice]);

  const completed = task.status === "completed";
  const blocked = pending || busy;
  const open_result = (id: string) => {
    setCurrentTask({ id });
    navigate("/results/" + encodeURIComponent(id));
  };
  // A revision or a retry becomes the page's task; the task list and the account are read again,
  // and a failure of that reading is a separate hint, never a failed creation.
  const show_created = (record: TaskRecord) => {
    setCurrentTask(record);
    void retry_tool_refresh();
  };

  let body;
  if (completed) {
    body = (
      <>
        <RevisionNote task={task} onOpenSource={open_result} />
        <CompletedResultView
          task={task}
          modules={account.modules ?? []}
          notify={notify}
          fail={setPageError}
          onContinue={(target, prefill, source) => continue_with_tool(target, prefill, source)}
          request={shell_request}
        />
        <RevisionForm
          key={task.id}
          task={task}
          points={tool.points ?? 0}
          available={tool_usable(tool)}
          unavailableReason={tool.generation?.reason}
          request={shell_request}
          onCreated={show_created}
          archiveEnrollment={course === "" ? undefined : course}
          blocked={blocked}
          onPendingChange={setPending}
          runtimeStatus={status}
        />
      </>
    );
  } else if (task.status === "failed" || task.status === "cancelled") {
    body = (
      <RetryPanel
        key={task.id}
        task={task}
        accountId={account.account.id}
        request={shell_request}
        onQueued={show_created}
        onViewResults={() => {
          setCurrentTask(null);
          navigate("/results");
        }}
        blocked={blocked}
        onPendingChange={setPending}
      />
    );
  } else {
    body = <TaskProgress status={task.status ?? ""} unavailable={stale} onRetry={restart_polling} onCancel={cancel} />;
  }

  return (
    <section className="panel result-panel" aria-labelledby="tool-result-heading">
      <div className="result-head">
        <h2 id="tool-result-heading">{completed ? "生成结果" : result_status_label(task.status)}</h2>
        {completed ? (
          <button type="button" className="text-button" onClick={() => setShowForm(!showForm)}>
            {showForm ? "收起填写内容" : "修改填写内容"}
          </button>
        ) : null}
        <span className="tag">{format_day(task.created)}</span>
      </div>
      <TaskVersions key={task.id} taskId={task.id} request={shell_request} onOpen={open_result} />
      {body}
    </section>
  );
}
