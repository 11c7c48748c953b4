// @vitest-environment node
import { RequestError } from "../native/request_error";
import { read_workflow, type WorkflowRecord } from "../workflow/api/records";
import type { PageAccess, PageState } from "./page_state";
import { restored_page_state } from "./restored_page_state";
import { ThreadWorkflows, WORKFLOW_POLL_MS } from "./thread_workflows";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

const record = (state: string, version = 2) =>
  read_workflow({ id: "w1", version, expectedVersion: version, state, mode: "single", allowedActions: [], steps: [] });

function page(): PageAccess & { state: PageState } {
  const held = { state: restored_page_state("acc", "/conversations/c1") };
  return Object.assign(held, {
    get: () => held.state,
    set: (change: Partial<PageState>) => (held.state = { ...held.state, ...change }),
    closed: () => false,
  });
}

afterEach(() => {
  vi.useRealTimers();
});

describe("the open thread's workflows", () => {
  it("a card's record drops the read under way, even one of the same version", async () => {
    let answer = (_record: WorkflowRecord) => undefined as void;
    const workflow = vi.fn(() => new Promise<WorkflowRecord>((resolve) => (answer = resolve)));
    const shown = page();
    const workflows = new ThreadWorkflows({ workflow }, shown);
    workflows.watch(["w1"]);
    workflows.take(record("completed"));
    answer(record("running"));
    // A macrotask lets every reply under way arrive.
    await new Promise((settled) => setTimeout(settled, 0));
    expect(workflow).toHaveBeenCalledTimes(1);
    workflows.watch([]);
    expect(shown.state.workflows.w1?.state).toBe("completed");
  });

  it("a failed read shows its error until the workflow reads again", async () => {
    const workflow = vi
      .fn<() => Promise<WorkflowRecord>>()
      .mockRejectedValueOnce(new RequestError("服务忙", { retryable: true, outcomeUnknown: false }));
    workflow.mockResolvedValue(record("running"));
    const shown = page();
    const workflows = new ThreadWorkflows({ workflow }, shown);
    workflows.watch(["w1"]);
    await vi.waitFor(() => expect(shown.state.workflowErrors.w1).toBe("服务忙"), { timeout: HANG_LIMIT_MS });
    workflows.retry("w1");
    await vi.waitFor(() => expect(shown.state.workflows.w1?.state).toBe("running"), { timeout: HANG_LIMIT_MS });
    workflows.watch([]);
    expect(shown.state.workflowErrors).toEqual({});
  });

  it("an unchanged list keeps its polls; an empty one stops them", async () => {
    vi.useFakeTimers();
    const workflow = vi.fn(async () => record("running"));
    const workflows = new ThreadWorkflows({ workflow }, page());
    workflows.watch(["w1", "w1", ""]);
    workflows.watch(["w1"]);
    await vi.advanceTimersByTimeAsync(WORKFLOW_POLL_MS);
    expect(workflow).toHaveBeenCalledTimes(2);
    workflows.watch([]);
    await vi.advanceTimersByTimeAsync(WORKFLOW_POLL_MS * 2);
    expect(workflow).toHaveBeenCalledTimes(2);
  });
});
