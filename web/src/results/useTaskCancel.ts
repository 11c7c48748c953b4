import { useRequests, useSetCurrentTask, useShellOperations } from "../shell/store";
import { fetch_task } from "./results_api";

/** The cancellation behind `TaskProgress`: the task is asked to stop, read again as the current
 *  result, and the shell's task list and account (the reserved points given back) read at once.
 *  Never repeated automatically: a failure goes back to the progress block. */
export function useTaskCancel(taskId: string): () => Promise<void> {
  const { shell_request } = useRequests();
  const setCurrentTask = useSetCurrentTask();
  const { restart_polling } = useShellOperations();
  return async () => {
    await shell_request("/tasks/cancel", { id: taskId });
    setCurrentTask(await fetch_task(shell_request, taskId));
    restart_polling();
  };
}
