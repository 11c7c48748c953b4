import { useCallback, useEffect, useRef } from "react";
import { useAccount, useAccountScopedState, usePath, useRequests, useSetCurrentTask } from "../shell";
import { fetch_task } from "./results_api";
import { clear_poll_failure, task_poller, type PollFailure, type TaskPoller } from "./task_poller";

export const RESULT_POLL_MS = 2_500;
const RESULTS_PREFIX = "/results/";

/** The open result's last failed read, kept per account. */
export const POLL_FAILURE_KEY = "results.pollFailure";

export type ResultPolling = {
  /** The last read failed; the record shown is the last one read. */
  unavailable: boolean;
  /** Reads the open result at once (skipped while a read is in flight). */
  readNow: () => void;
};

function task_id_of(path: string): string {
  if (!path.startsWith(RESULTS_PREFIX)) return "";
  try {
    return decodeURIComponent(path.slice(RESULTS_PREFIX.length).split("/")[0]);
  } catch {
    return "";
  }
}

/** Keeps the open result of a member current: one read at once, then every 2,500 ms whatever its
 *  status, until the route or the account changes. A reply lands only under the account and path
 *  that asked; it becomes the shell's current task. */
export function useResultPolling(): ResultPolling {
  const snapshot = useAccount();
  const accountId = snapshot.account.id;
  const member = snapshot.account.role === "member";
  const path = usePath();
  const { shell_request } = useRequests();
  const setCurrentTask = useSetCurrentTask();
  const [failure, setFailure] = useAccountScopedState<PollFailure | null>(POLL_FAILURE_KEY, null);
  const poller = useRef<TaskPoller | null>(null);
  const taskId = task_id_of(path);

  useEffect(() => {
    setFailure(null);
    if (!member || taskId === "") return;
    const current = task_poller(
      taskId,
      (id) => fetch_task(shell_request, id),
      (record) => {
        setCurrentTask(record);
        setFailure((mark) => clear_poll_failure(mark, accountId, taskId));
      },
      () => setFailure({ accountId, taskId }),
    );
    poller.current = current;
    current.run();
    const timer = window.setInterval(() => current.run(), RESULT_POLL_MS);
    return () => {
      current.stop();
      window.clearInterval(timer);
      if (poller.current === current) poller.current = null;
    };
  }, [member, accountId, taskId, shell_request, setCurrentTask, setFailure]);

  const readNow = useCallback(() => poller.current?.run(), []);
  const unavailable = failure !== null && failure.accountId === accountId && failure.taskId === taskId;
  return { unavailable, readNow };
}
