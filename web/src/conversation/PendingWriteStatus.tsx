import type { WorkflowCardRequests } from "./useWorkflowCardRequests";

/** The card's line about its last write: the failure, or the outcome still awaited or unknown,
 *  with the buttons that re-check the kept request unchanged. */
export function PendingWriteStatus({ requests }: { requests: WorkflowCardRequests }) {
  const { error, pendingAction, pendingPositioning, requesting, unknown } = requests;
  const recheck_buttons = (
    <>
      {pendingAction ? (
        <button type="button" className="button secondary" disabled={requesting} onClick={requests.recheck_action}>
          按原请求核对
        </button>
      ) : null}
      {pendingPositioning ? (
        <button type="button" className="button secondary" disabled={requesting} onClick={requests.recheck_positioning}>
          按原定位请求核对
        </button>
      ) : null}
    </>
  );
  if (error) {
    return (
      <p className="conversation-error" role="alert">
        {error}
        {recheck_buttons}
      </p>
    );
  }
  if (pendingAction) {
    return (
      <p className="conversation-workflow-progress" role="status">
        {unknown ? "原操作结果尚不确定，请按原请求核对。" : "正在处理原操作…"}
        {recheck_buttons}
      </p>
    );
  }
  if (pendingPositioning) {
    return (
      <p className="conversation-workflow-progress" role="status">
        定位确认结果尚不确定。
        {recheck_buttons}
      </p>
    );
  }
  return null;
}
