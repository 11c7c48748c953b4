import { is_outcome_unknown } from "../../native/request_error";
import type { GuidedTaskBody } from "../form/task_body";
import { workflow_route } from "../api/workflow_api";
import { without_entry } from "./guided_memory";
import { useGuidedPage } from "./page_context";

/** Sends a task creation through the page's runner. The body stays in `PendingCreates` under
 *  `key` until its outcome is known; with `dropDraft` the typed values go once it succeeds. */
export function useTaskCreation() {
  const page = useGuidedPage();
  return (body: GuidedTaskBody, key: string, recheck: boolean, dropDraft = true) =>
    page.run(async () => {
      try {
        const task = await page.api.create(body);
        if (!page.isOpen()) return;
        page.memory.setPendingCreates((held) => without_entry(held, key));
        if (dropDraft) page.memory.setFormDrafts((held) => without_entry(held, key));
        page.navigate(workflow_route(task.r1.workflowId));
      } catch (failure) {
        if (!is_outcome_unknown(failure)) page.memory.setPendingCreates((held) => without_entry(held, key));
        throw failure;
      }
    }, recheck);
}
