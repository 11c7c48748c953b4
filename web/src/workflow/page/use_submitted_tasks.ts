import { useCallback, useRef, useState } from "react";
import type { RequestFunction } from "../../native/request_client";
import { error_message } from "../../native/request_error";
import { type GuidedTaskRecord } from "../api/records";
import type { SubmittedTasks } from "./page_context";
import { is_record } from "../../native/reply_guards";

const TEXT_LIST_FAILED = "任务列表暂时无法读取。";

/** The guided tasks of the account that name their workflow, in the service's order. */
export function guided_tasks(reply: unknown): GuidedTaskRecord[] {
  if (!Array.isArray(reply)) throw new Error(TEXT_LIST_FAILED);
  return reply.filter(
    (entry): entry is GuidedTaskRecord =>
      is_record(entry) &&
      entry.kind === "r1" &&
      is_record(entry.r1) &&
      typeof entry.r1.workflowId === "string" &&
      entry.r1.workflowId !== "",
  );
}

/** The submitted-task list: the newest read wins; a failed read keeps the list read before. */
export function useSubmittedTasks(request: RequestFunction, is_open: () => boolean): SubmittedTasks {
  const [tasks, setTasks] = useState<GuidedTaskRecord[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState("");
  const [loaded, setLoaded] = useState(false);
  const counter = useRef(0);

  const reload = useCallback(() => {
    const noted = ++counter.current;
    const current = () => is_open() && counter.current === noted;
    setLoading(true);
    setError("");
    void (async () => {
      try {
        const list = guided_tasks(await request("/tasks"));
        if (!current()) return;
        setTasks(list);
        setLoaded(true);
      } catch (failure) {
        if (current()) setError(error_message(failure, TEXT_LIST_FAILED));
      } finally {
        if (current()) setLoading(false);
      }
    })();
  }, [request, is_open]);

  return { tasks, loading, error, loaded, reload };
}
