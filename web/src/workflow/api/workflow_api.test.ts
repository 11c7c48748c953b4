// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { read_catalog, read_workflow, TEXT_BAD_REPLY } from "./records";
import { TaskPoller } from "./task_poller";
import { workflow_api } from "./workflow_api";
import {
  deliverable_label,
  generation_origin_note,
  newer_workflow,
  scope_key,
  selection_candidates,
} from "./workflow_records";

const WORKFLOW = { id: "wf-1", version: 3, expectedVersion: 7, state: "awaiting_user", mode: "workflow", steps: [] };

describe("workflow_api requests", () => {
  it.each([
    [
      "catalog without a scope",
      (api: ReturnType<typeof workflow_api>) => api.catalog(),
      "/prompt-r1/catalog",
      undefined,
    ],
    [
      "catalog with a scope, form-encoded",
      (api: ReturnType<typeof workflow_api>) => api.catalog({ profileId: "p 1", platformAccountId: "a&b" }),
      "/prompt-r1/catalog?profileId=p+1&platformAccountId=a%26b",
      undefined,
    ],
    [
      "task with a reserved id",
      (api: ReturnType<typeof workflow_api>) => api.task("a/b?c&d"),
      "/task?id=a%2Fb%3Fc%26d",
      undefined,
    ],
    [
      "workflow with a reserved id",
      (api: ReturnType<typeof workflow_api>) => api.workflow("w/1"),
      "/prompt-r1/workflow?id=w%2F1",
      undefined,
    ],
  ])("%s", async (_name, call, path, body) => {
    const request = vi.fn().mockResolvedValue({ ...WORKFLOW, scopes: [] });
    await call(workflow_api(request));
    expect(request).toHaveBeenCalledWith(path, ...(body === undefined ? [] : [body]));
  });

  it("posts a body unchanged and checks the reply where it enters", async () => {
    const body = { action: "cancel", id: "wf-1", expectedVersion: 7, idem: "i-1" };
    const request = vi.fn().mockResolvedValue(WORKFLOW);
    const reply = await workflow_api(request).action(body);
    expect(request).toHaveBeenCalledWith("/prompt-r1/workflow/action", body);
    expect(reply.expectedVersion).toBe(7);
    request.mockResolvedValue({ error: "nope" });
    await expect(workflow_api(request).action(body)).rejects.toThrow(TEXT_BAD_REPLY);
  });

  it.each([
    ["without r1", { id: "task-1", kind: "r1" }],
    ["without an id", { r1: { workflowId: "wf-1" } }],
    ["that is no record", "accepted"],
  ])("leaves a creation whose reply comes %s with an unknown outcome", async (_case, reply) => {
    const request = vi.fn().mockResolvedValue(reply);
    await expect(workflow_api(request).create({} as never)).rejects.toMatchObject({
      message: TEXT_BAD_REPLY,
      outcomeUnknown: true,
    });
  });

  it("reads a creation's workflow", async () => {
    const request = vi.fn().mockResolvedValue({ id: "task-1", r1: { workflowId: "wf-1", toolId: "M04-01" } });
    expect((await workflow_api(request).create({} as never)).r1.workflowId).toBe("wf-1");
  });

  it("passes a failure through unchanged", async () => {
    const failure = Object.assign(new Error("dropped"), { outcomeUnknown: true });
    const request = vi.fn().mockRejectedValue(failure);
    await expect(workflow_api(request).create({} as never)).rejects.toBe(failure);
  });
});

describe("records read leniently", () => {
  it("reads a catalogue with missing parts as empty and library on", () => {
    const catalog = read_catalog({ scopes: [{ profileId: "p", platformAccountId: "a" }, { bad: 1 }], tools: "x" });
    expect(catalog.scopes.map(scope_key)).toEqual(["p:a"]);
    expect(catalog.tools).toEqual([]);
    expect(catalog.library).toBe(true);
    expect(catalog.balances.trialRemaining).toBeUndefined();
    expect(read_catalog({ library: false }).library).toBe(false);
  });

  it("refuses a workflow without an id", () => {
    expect(() => read_workflow({ ...WORKFLOW, id: "" })).toThrow(TEXT_BAD_REPLY);
    expect(() => read_workflow([])).toThrow(TEXT_BAD_REPLY);
  });
});

describe("newer_workflow", () => {
  const held = read_workflow(WORKFLOW);
  it.each([
    ["a lower incoming version keeps the held record", { ...WORKFLOW, version: 2 }, "held"],
    ["an equal version takes the incoming record", { ...WORKFLOW, version: 3 }, "incoming"],
    ["another workflow is taken even at a lower version", { ...WORKFLOW, id: "wf-2", version: 1 }, "incoming"],
  ])("%s", (_name, incoming, kept) => {
    const record = read_workflow(incoming);
    expect(newer_workflow(held, record)).toBe(kept === "held" ? held : record);
  });
});

describe("selection_candidates", () => {
  const output = (data: unknown) => read_workflow({ ...WORKFLOW, steps: [{ output: { data } }] }).steps[0].output;
  it("builds topics, leaving out one without an id", () => {
    const items = selection_candidates(
      output({
        topics: [
          { title: "T", hook: "H", points: ["a", "b"], duration: 30, reason: "R", topicId: "t1" },
          { title: "x" },
        ],
      }),
      "topics",
    );
    expect(items).toEqual([{ id: "t1", title: "T", body: "H\n\na\n\nb", detail: "建议 30 秒 · R" }]);
    expect(selection_candidates(output({ topics: [{ topicId: "t2", hook: "H" }] }), "topics")[0].body).toBe("H\n\n");
  });

  it.each([
    ["reach", "引流方案"],
    ["trust", "定位候选"],
  ])("titles a positioning %s as %s", (variant, title) => {
    const [item] = selection_candidates(output({ positionings: [{ variant, scenarios: ["a", "b"] }] }), "positionings");
    expect(item).toEqual({ id: variant, title, body: "", detail: "a；b" });
  });

  it("builds spoken copies", () => {
    const [item] = selection_candidates(
      output({ copies: [{ copyVersionId: "c1", duration: 15, text: "正文" }] }),
      "copies",
    );
    expect(item.title).toBe("15 秒口播");
    expect(selection_candidates(undefined, "copies")).toEqual([]);
  });
});

describe("labels", () => {
  it.each([
    ["E01", "智能定位引擎"],
    ["cover", "封面文字方案"],
    ["shots", "分镜"],
    ["门店海报", "门店海报"],
    ["faq", "交付项目"],
  ])("deliverable_label(%s) is %s", (item, label) => expect(deliverable_label(item)).toBe(label));

  it.each([
    [{ mode: "simulation" }, "合成演练结果，未调用真实模型。"],
    [{ mode: "model" }, "AI 生成结果，请结合真实资料核对。"],
    [undefined, "生成来源尚未确认，请核对任务记录。"],
  ])("generation_origin_note(%j)", (origin, note) => expect(generation_origin_note(origin)).toBe(note));
});

describe("TaskPoller", () => {
  function deferred<T>() {
    let resolve!: (value: T) => void;
    const promise = new Promise<T>((done) => (resolve = done));
    return { promise, resolve };
  }

  it("fetches once for two quick runs and drops an invalidated outcome", async () => {
    const reply = deferred<string>();
    const fetch = vi.fn(() => reply.promise);
    const data = vi.fn();
    const poller = TaskPoller(fetch, data, vi.fn());
    const first = poller.run();
    void poller.run();
    expect(fetch).toHaveBeenCalledTimes(1);
    poller.invalidate();
    reply.resolve("late");
    await first;
    expect(data).not.toHaveBeenCalled();
    fetch.mockResolvedValueOnce("fresh");
    await poller.run();
    expect(data).toHaveBeenCalledWith("fresh");
  });

  it("never fetches after stop and drops the outcome of a run under way", async () => {
    const reply = deferred<string>();
    const fetch = vi.fn(() => reply.promise);
    const error = vi.fn();
    const poller = TaskPoller(fetch, vi.fn(), error);
    const run = poller.run();
    poller.stop();
    reply.resolve("x");
    await run;
    await poller.run();
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(error).not.toHaveBeenCalled();
  });
});
