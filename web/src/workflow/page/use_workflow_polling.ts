import { useCallback, useEffect, useRef, useState } from "react";
import type { WorkflowRecord } from "../api/records";
import { TaskPoller } from "../api/task_poller";
import type { WorkflowApi } from "../api/workflow_api";
import { newer_workflow } from "../api/workflow_records";

export const POLL_INTERVAL_MS = 4_000;
const TEXT_POLL_FAILED = "暂时无法获取最新进度。原任务不因此失败，请勿重复提交。";

/** Keeps the shown workflow fresh: read at once, then every 4,000 ms while the page shows it,
 *  through one poller per workflow (or task) id. A reply never takes the record back; another
 *  workflow starts with a clean page. */
export function useWorkflowPolling(
  api: WorkflowApi,
  workflowId: string | undefined,
  taskId: string | undefined,
  setPageError: (text: string) => void,
) {
  const [workflow, setShown] = useState<WorkflowRecord | null>(null);
  const [pollError, setPollError] = useState("");
  const poller = useRef<TaskPoller | null>(null);

  const take = useCallback((incoming: WorkflowRecord) => setShown((held) => newer_workflow(held, incoming)), []);

  useEffect(() => {
    setShown(null);
    setPageError("");
    setPollError("");
    if (!workflowId && !taskId) return;
    const fetch = async () => {
      if (workflowId) return api.workflow(workflowId);
      const task = await api.task(taskId!);
      if (!task.r1) throw new Error(TEXT_POLL_FAILED);
      return api.workflow(task.r1.workflowId);
    };
    const current = TaskPoller(
      fetch,
      (record) => {
        take(record);
        setPollError("");
      },
      () => setPollError(TEXT_POLL_FAILED),
    );
    poller.current = current;
    void current.run();
    const timer = window.setInterval(() => void current.run(), POLL_INTERVAL_MS);
    return () => {
      current.stop();
      window.clearInterval(timer);
      if (poller.current === current) poller.current = null;
    };
  }, [api, workflowId, taskId, take, setPageError]);

  const pollNow = useCallback(() => void poller.current?.run(), []);
  const invalidate = useCallback(() => poller.current?.invalidate(), []);
  const clearPollError = useCallback(() => setPollError(""), []);
  return { workflow, setWorkflow: take, pollError, pollNow, invalidate, clearPollError };
}
