import { act, fireEvent, render, screen } from "@testing-library/react";
import type { RequestFunction } from "../native/request_client";
import { RequestError } from "../native/request_error";
import { AiConsentPage } from "./AiConsentPage";

const notice = {
  version: "v2",
  providerId: "volcengine-ark",
  providerName: "火山方舟",
  purposes: ["生成选题"],
  dataCategories: ["任务填写内容"],
  serviceUse: { advertising: false, training: false },
  providerRetention: { status: "verified", description: "30 天内删除" },
};

function show(
  post: (body: Record<string, unknown>) => unknown,
  record: unknown = { state: "required", notice },
  paused = false,
) {
  const posts: Array<Record<string, unknown>> = [];
  const request = (async (_path: string, body?: Record<string, unknown>) => {
    if (body === undefined) return record;
    posts.push(body);
    return post(body);
  }) as unknown as RequestFunction;
  const onChanged = vi.fn();
  render(<AiConsentPage request={request} onBack={vi.fn()} onChanged={onChanged} paused={paused} />);
  return { posts, onChanged };
}

const settle = () => act(async () => {});
const accept = async () => {
  fireEvent.click(screen.getByLabelText(/我已阅读《AI 数据处理说明》/));
  fireEvent.click(screen.getByRole("button", { name: "同意使用 AI" }));
  await settle();
};

describe("AI consent page", () => {
  it("repeats a refused acceptance with the same request id", async () => {
    let first = true;
    const { posts } = show(() => {
      if (first) {
        first = false;
        throw new RequestError("服务繁忙", { retryable: false, outcomeUnknown: false });
      }
      return { state: "accepted", acceptedVersion: "v2", notice };
    });
    await settle();
    expect(screen.getByText("尚未同意 AI 使用说明")).toBeInTheDocument();
    await accept();
    expect(screen.getByRole("alert")).toHaveTextContent("服务繁忙");
    fireEvent.click(screen.getByRole("button", { name: "同意使用 AI" }));
    await settle();
    expect(posts).toHaveLength(2);
    expect(posts[1]).toEqual(posts[0]);
    expect(posts[0]).toMatchObject({ action: "accept", version: "v2" });
    expect(screen.getByText("已同意当前 AI 使用说明")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "确认撤回同意" })).toBeDisabled();
  });

  it("blocks every change after an unknown outcome until a read succeeds", async () => {
    show(() => {
      throw new RequestError("暂未收到提交结果", { retryable: false, outcomeUnknown: true });
    });
    await settle();
    await accept();
    expect(screen.getByText("没有收到明确回执，请先读取共同账号的最新状态，不要重复确认。")).toBeInTheDocument();
    expect(screen.getByLabelText(/我已阅读《AI 数据处理说明》/)).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "重新读取 AI 同意状态" }));
    await settle();
    expect(screen.getByLabelText(/我已阅读《AI 数据处理说明》/)).toBeEnabled();
  });

  it("shows an older acceptance as outdated and a paused store over any record", async () => {
    show(() => undefined, { state: "accepted", acceptedVersion: "v1", notice }, true);
    await settle();
    expect(screen.getByText("AI 同意变更尚未确认，已暂停新 AI 请求")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "使用 AI 功能前，请确认" })).toBeInTheDocument();
    expect(screen.getByLabelText(/我已阅读《AI 数据处理说明》/)).toBeDisabled();
    expect(screen.getByRole("button", { name: "同意使用 AI" })).toBeDisabled();
  });
});
