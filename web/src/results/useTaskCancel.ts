import { read_task_list, useReloadAccount, useRequests, useSetCurrentTask, useSetTasks } from "../shell";
import { fetch_task } from "./results_api";

/** The cancellation behind `TaskProgress`: the task is asked to stop and read again as the current
 *  result, then the task list and the account (the reserved points given back) are read, one after
 *  another. Never repeated automatically: any failure on the way goes back to the progress block. */
export function useTaskCancel(taskId: string): () => Promise<void> {
  const { shell_request } = useRequests();
  const setCurrentTask = useSetCurrentTask();
  const setTasks = useSetTasks();
  const reloadAccount = useReloadAccount();
  return async () => {
    await shell_request("/tasks/cancel", { id: taskId });
    setCurrentTask(await fetch_task(shell_request, taskId));
    setTasks(read_task_list(await shell_request("/tasks")));
    await reloadAccount();
  };
}
