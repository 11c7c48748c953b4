// The workflows the open thread's tasks started: each read by its own poller, all of them every
// WORKFLOW_POLL_MS while the thread shows them; a reply never replaces a newer record.
import { error_message } from "../native/request_error";
import type { WorkflowRecord } from "../workflow/api/records";
import { TaskPoller } from "../workflow/api/task_poller";
import type { WorkflowApi } from "../workflow/api/workflow_api";
import { newer_workflow } from "../workflow/api/workflow_records";
import type { PageAccess } from "./page_state";

export const WORKFLOW_POLL_MS = 4_000;

export class ThreadWorkflows {
  private pollers = new Map<string, TaskPoller>();
  private watchedKey = "";
  private timer: ReturnType<typeof setInterval> | undefined;

  constructor(
    private readonly workflows: Pick<WorkflowApi, "workflow">,
    private readonly page: PageAccess,
  ) {}

  /** Reads exactly these workflows from now on; an unchanged list keeps the running polls. */
  watch(ids: readonly string[]): void {
    const wanted = [...new Set(ids.filter((id) => id !== ""))];
    const key = wanted.join("\n");
    if (key === this.watchedKey) return;
    this.watchedKey = key;
    clearInterval(this.timer);
    this.timer = undefined;
    for (const poller of this.pollers.values()) poller.stop();
    this.pollers = new Map(
      wanted.map((id) => [
        id,
        TaskPoller(
          () => this.workflows.workflow(id),
          (record) => this.merge(record),
          (error) =>
            this.page.set({
              workflowErrors: {
                ...this.page.get().workflowErrors,
                [id]: error_message(error, "暂时无法读取这项任务，请重试。"),
              },
            }),
        ),
      ]),
    );
    if (wanted.length === 0) return;
    const run_all = () => {
      for (const poller of this.pollers.values()) void poller.run();
    };
    run_all();
    this.timer = setInterval(run_all, WORKFLOW_POLL_MS);
  }

  /** A workflow card brought a newer record: the running read of that workflow is dropped. */
  take(record: WorkflowRecord): void {
    this.pollers.get(record.id)?.invalidate();
    this.merge(record);
  }

  retry(id: string): void {
    void this.pollers.get(id)?.run();
  }

  private merge(record: WorkflowRecord): void {
    const { workflows, workflowErrors } = this.page.get();
    const errors = { ...workflowErrors };
    delete errors[record.id];
    this.page.set({
      workflows: { ...workflows, [record.id]: newer_workflow(workflows[record.id] ?? null, record) },
      workflowErrors: errors,
    });
  }
}
