import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RequestFunction } from "../native/request_client";
import { RequestError } from "../native/request_error";
import { RetryPanel } from "./RetryPanel";
import { RevisionForm } from "./RevisionForm";
import { TaskProgress } from "./TaskProgress";
import { completed_task } from "./testing/records";

const unknown_outcome = () => new RequestError("暂未收到提交结果", { retryable: false, outcomeUnknown: true });

function fake_request(answer: (path: string, body?: unknown) => Promise<unknown>) {
  return vi.fn(answer) as unknown as RequestFunction & ReturnType<typeof vi.fn>;
}

afterEach(() => {
  window.sessionStorage.clear();
  vi.useRealTimers();
});

describe("TaskProgress", () => {
  it("confirms a cancellation in place and keeps it open with one message when the outcome is unclear", async () => {
    const user = userEvent.setup();
    const onCancel = vi.fn().mockRejectedValueOnce(unknown_outcome()).mockResolvedValueOnce(undefined);
    render(<TaskProgress status="running" onRetry={vi.fn()} onCancel={onCancel} />);
    expect(screen.getByRole("heading", { name: "正在生成，请稍候" })).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "取消本次生成" }));
    await user.click(screen.getByRole("button", { name: "确认取消生成" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("取消结果尚未确认，请重新读取进度后核对。");

    await user.click(screen.getByRole("button", { name: "确认取消生成" }));
    expect(onCancel).toHaveBeenCalledTimes(2);
    expect(await screen.findByRole("button", { name: "取消本次生成" })).toBeInTheDocument();
  });

  it("tells of a long wait after 30 seconds and counts again after an unavailable spell", () => {
    vi.useFakeTimers();
    const { rerender } = render(<TaskProgress status="queued" onRetry={vi.fn()} />);
    act(() => vi.advanceTimersByTime(30_000));
    expect(screen.getByText("这次等待较久，任务仍在处理中。")).toBeInTheDocument();

    rerender(<TaskProgress status="queued" unavailable onRetry={vi.fn()} />);
    expect(screen.getByRole("heading", { name: "暂时无法读取进度" })).toBeInTheDocument();
    rerender(<TaskProgress status="queued" onRetry={vi.fn()} />);
    expect(screen.queryByText("这次等待较久，任务仍在处理中。")).toBeNull();
  });

  it("shows nothing for a final or unknown status", () => {
    const { container } = render(<TaskProgress status="whatever" onRetry={vi.fn()} />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe("RetryPanel", () => {
  const failed = completed_task({ id: "t-failed", status: "failed", error: "生成超时" });
  const show = (request: RequestFunction, onQueued = vi.fn()) =>
    render(
      <RetryPanel
        task={failed}
        accountId="a1"
        request={request}
        onQueued={onQueued}
        onViewResults={vi.fn()}
        onPendingChange={vi.fn()}
      />,
    );

  it("after an unknown outcome offers only the check, also after a reload, and never resends", async () => {
    const user = userEvent.setup();
    const request = fake_request(async (path) => {
      if (path === "/tasks/retry") throw unknown_outcome();
      return { id: "t-failed", status: "failed" };
    });
    const { unmount } = show(request);
    await user.click(screen.getByRole("button", { name: "用原内容重新生成" }));
    expect(await screen.findByRole("heading", { name: "这次重试结果待确认" })).toBeInTheDocument();
    expect(window.sessionStorage.getItem("retry-uncertain:a1:t-failed")).toBe("1");

    unmount();
    show(request);
    expect(screen.getByRole("heading", { name: "这次重试结果待确认" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "用原内容重新生成" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "核对这次重试" }));
    expect(await screen.findByRole("status")).toHaveTextContent("本次核对没有提交新任务");
    expect(request.mock.calls.filter(([path]) => path === "/tasks/retry")).toHaveLength(1);
  });

  it("a check that finds the retry opens it and drops the mark", async () => {
    const user = userEvent.setup();
    window.sessionStorage.setItem("retry-uncertain:a1:t-failed", "1");
    const retry = { id: "t-retry", status: "queued" };
    const request = fake_request(async (path) =>
      path === "/task?id=t-failed" ? { ...failed, retry: { id: "t-retry", status: "queued" } } : retry,
    );
    const onQueued = vi.fn();
    show(request, onQueued);
    await user.click(screen.getByRole("button", { name: "核对这次重试" }));
    expect(onQueued).toHaveBeenCalledWith(retry);
    expect(window.sessionStorage.getItem("retry-uncertain:a1:t-failed")).toBeNull();
  });

  it.each([
    [{ kind: "summary" }, "重新生成学习总结"],
    [{ retry: { id: "r", status: "completed" } }, "查看恢复后的成果"],
    [{ retry: { id: "r", status: "running" } }, "查看最新重试记录"],
  ])("%j offers %j", (fields, label) => {
    render(
      <RetryPanel
        task={{ ...failed, ...fields }}
        accountId="a1"
        request={fake_request(async () => ({}))}
        onQueued={vi.fn()}
        onViewResults={vi.fn()}
        onPendingChange={vi.fn()}
      />,
    );
    expect(screen.getByRole("button", { name: label })).toBeInTheDocument();
  });

  it("puts the service's reason and the refund note on lines of their own", () => {
    show(fake_request(async () => ({})));
    const status = screen.getByRole("status");
    const lines = status.innerHTML.split("<br>").map((line) => line.trim());
    expect(lines).toEqual(["生成超时", "本次预留额度已退回，原记录会保留。"]);
  });
});

describe("RevisionForm", () => {
  it("resends an unchanged text with the same key and a changed one with a new key", async () => {
    const user = userEvent.setup();
    const request = fake_request(async () => {
      throw unknown_outcome();
    });
    render(
      <RevisionForm
        task={completed_task({ id: "t1", enrollment_id: "e1" })}
        points={3}
        available
        request={request}
        onCreated={vi.fn()}
        onPendingChange={vi.fn()}
        runtimeStatus={{ generationMode: "simulation" }}
      />,
    );
    expect(screen.getByText(/本次修改仅保存到“我的成果”。/)).toBeInTheDocument();
    const box = screen.getByRole("textbox", { name: "想修改哪里？" });
    const submit = screen.getByRole("button", { name: "生成修改版 · 3 演练积分" });
    await user.type(box, "短一些");
    await user.click(submit);
    expect(await screen.findByRole("alert")).toHaveTextContent("暂未收到提交结果");
    await user.click(submit);
    await user.type(box, "吧");
    await user.click(submit);

    const bodies = request.mock.calls.map(([, body]) => body as Record<string, unknown>);
    expect(bodies).toHaveLength(3);
    expect(Object.keys(bodies[0])).toEqual([
      "moduleId",
      "expectedPoints",
      "profileId",
      "kind",
      "sourceId",
      "input",
      "idem",
    ]);
    expect(bodies[0]).toMatchObject({
      kind: "revise",
      sourceId: "t1",
      input: { instruction: "短一些" },
      expectedPoints: 3,
    });
    expect(bodies[1].idem).toBe(bodies[0].idem);
    expect(bodies[2].idem).not.toBe(bodies[0].idem);
  });

  it("sends nothing for a text of blanks", async () => {
    const user = userEvent.setup();
    const request = fake_request(async () => ({ id: "t2" }));
    render(
      <RevisionForm
        task={completed_task()}
        points={1}
        available
        request={request}
        onCreated={vi.fn()}
        onPendingChange={vi.fn()}
        runtimeStatus={null}
      />,
    );
    await user.type(screen.getByRole("textbox"), "   ");
    await user.click(screen.getByRole("button", { name: /生成修改版/ }));
    expect(request).not.toHaveBeenCalled();
  });
});
