import { text_value } from "../fields/values";
import { WorkflowStateLabels } from "../api/labels";
import { capability_name } from "../api/workflow_records";
import { workflow_route } from "../api/workflow_api";
import { useGuidedPage } from "./page_context";

/** "继续已提交的任务": the guided tasks of the current scope (all of them without one). */
export function SubmittedTaskList() {
  const { submitted, scope, costBilling, locked, navigate } = useGuidedPage();
  const shown =
    costBilling || !scope ? submitted.tasks : submitted.tasks.filter((task) => task.profile_id === scope.profileId);
  return (
    <section className="panel r1-recent" aria-labelledby="r1-recent-heading">
      <h2 id="r1-recent-heading">继续已提交的任务</h2>
      {submitted.loading ? <p role="status">正在读取已提交的任务…</p> : null}
      {submitted.error ? (
        <div className="error" role="alert">
          <span>
            {submitted.error}{" "}
            {submitted.loaded ? "当前保留上次读取的列表，可能不是最新状态。" : "尚不能确认任务列表，请勿据此重复提交。"}
            可通过“查看已有成果”回查。
          </span>
          <button type="button" className="button secondary" disabled={submitted.loading} onClick={submitted.reload}>
            重新读取任务列表
          </button>
        </div>
      ) : null}
      {submitted.loaded && !submitted.error && !submitted.loading && shown.length === 0 ? (
        <p className="muted">当前账号下没有已提交的新内容任务。</p>
      ) : null}
      {shown.map((task) => {
        const r1 = task.r1!;
        const label = WorkflowStateLabels[text_value(r1.state)] ?? "读取状态";
        return (
          <button
            key={task.id}
            type="button"
            className="r1-module"
            disabled={locked}
            onClick={() => navigate(workflow_route(r1.workflowId))}
          >
            {capability_name(text_value(r1.toolId))} · {label}
          </button>
        );
      })}
    </section>
  );
}
