import { fireEvent, render, screen, within } from "@testing-library/react";
import { RequestError } from "../native/request_error";
import { TaskBalancePanel } from "./TaskBalancePanel";

const names: Record<string, string> = { "M04-01": "智能选题库", V01: "高阶账号深度诊断服务" };
const find_capability = (id: string) => (id in names ? { name: names[id] } : undefined);

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

const panel = () => screen.getByRole("region", { name: "新内容任务次数与服务" });

describe("task balance panel", () => {
  it("reads the catalogue and shows 0 as a count and a missing count as not configured", async () => {
    const request = vi
      .fn()
      .mockResolvedValue({ balances: { trialRemaining: 0, serviceRemaining: { V01: 3, "M04-01": null } } });
    render(<TaskBalancePanel request={request} find_capability={find_capability} />);
    expect(screen.getByText("正在读取新内容任务次数…")).toBeInTheDocument();
    expect(await screen.findByText("单项服务可用次数")).toBeInTheDocument();
    expect(request).toHaveBeenCalledWith("/prompt-r1/catalog");
    const text = panel().textContent ?? "";
    expect(text).toContain("剩余体验 0");
    expect(text).toContain("完整流程可用 未配置");
    // Rows follow the reply's order.
    expect(text.indexOf("高阶账号深度诊断服务3")).toBeGreaterThan(-1);
    expect(text.indexOf("高阶账号深度诊断服务3")).toBeLessThan(text.indexOf("智能选题库未配置"));
    expect(screen.queryByText("正在读取新内容任务次数…")).not.toBeInTheDocument();
  });

  it("shows no per-service block for an empty service object", async () => {
    const request = vi
      .fn()
      .mockResolvedValue({ balances: { trialRemaining: 2, workflowRemaining: 5, serviceRemaining: {} } });
    render(<TaskBalancePanel request={request} find_capability={find_capability} />);
    expect(await screen.findByText(/完整流程可用/)).toBeInTheDocument();
    expect(panel()).toHaveTextContent("完整流程可用 5");
    expect(screen.queryByText("单项服务可用次数")).not.toBeInTheDocument();
  });

  it.each([
    [
      "the service's message",
      new RequestError("服务繁忙", { status: 503, retryable: true, outcomeUnknown: false }),
      "服务繁忙",
    ],
    ["the fixed text without one", new Error(""), "新内容任务次数暂时无法读取。"],
  ])("shows %s on failure and reads again on request", async (_name, failure, message) => {
    const request = vi
      .fn()
      .mockRejectedValueOnce(failure)
      .mockResolvedValueOnce({ balances: { trialRemaining: 1 } });
    render(<TaskBalancePanel request={request} find_capability={find_capability} />);
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent(message);
    fireEvent.click(within(alert).getByRole("button", { name: "重新读取" }));
    expect(await screen.findByText(/剩余体验/)).toBeInTheDocument();
    expect(panel()).toHaveTextContent("剩余体验 1");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(request).toHaveBeenCalledTimes(2);
  });

  it("drops a reply that arrives after a newer read started", async () => {
    const first = deferred<unknown>();
    const second = deferred<unknown>();
    const old_request = vi.fn().mockReturnValue(first.promise);
    const new_request = vi.fn().mockReturnValue(second.promise);
    const { rerender } = render(<TaskBalancePanel request={old_request} find_capability={find_capability} />);
    rerender(<TaskBalancePanel request={new_request} find_capability={find_capability} />);
    second.resolve({ balances: { trialRemaining: 7 } });
    expect(await screen.findByText(/剩余体验/)).toBeInTheDocument();
    first.resolve({ balances: { trialRemaining: 1 } });
    await first.promise;
    await Promise.resolve();
    expect(panel()).toHaveTextContent("剩余体验 7");
  });
});
