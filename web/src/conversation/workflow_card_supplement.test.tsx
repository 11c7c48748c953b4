// The supplement of a waiting step, on both of its hosts: the guided page's form and the
// conversation's workflow card send a typed material under `sources`.
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactElement } from "react";
import { describe, expect, it, vi } from "vitest";
import type { RequestFunction } from "../native/request_client";
import { read_workflow } from "../workflow/api/records";
import { StepSupplementForm } from "../workflow/steps/StepSupplementForm";
import { ConversationWorkflowCard } from "./ConversationWorkflowCard";

afterEach(() => localStorage.clear());

const waiting = (toolId: string) =>
  read_workflow({
    id: "wf-1",
    expectedVersion: 3,
    state: "needs_input",
    mode: "single",
    allowedActions: ["continue"],
    missingFields: ["referenceSourceIds"],
    steps: [{ taskId: "task-1", toolId, stepKey: "single", status: "completed" }],
  });

function card(toolId: string, request: RequestFunction) {
  return (
    <ConversationWorkflowCard
      accountId="a-1"
      task={{ taskId: "task-1", workflowId: "wf-1", toolId, status: "completed" }}
      workflow={waiting(toolId)}
      readError=""
      onRetryRead={() => undefined}
      request={request}
      catalog={null}
      onWorkflow={() => undefined}
      onCatalog={() => undefined}
      onOpenManual={() => undefined}
    />
  );
}

type Host = (sent: (input: unknown) => void) => ReactElement;

const hosts: [string, Host][] = [
  [
    "the guided page's form",
    (sent) => (
      <StepSupplementForm
        toolId="M04-05"
        pending={false}
        onSubmit={async (input) => {
          sent(input);
        }}
      />
    ),
  ],
  [
    "the conversation's workflow card",
    (sent) =>
      card(
        "M04-05",
        vi.fn(async (_path: string, body?: unknown) => {
          sent((body as { input: unknown }).input);
          return { ...waiting("M04-05"), expectedVersion: 4 };
        }) as unknown as RequestFunction,
      ),
  ],
];

describe.each(hosts)("a supplement on %s", (_host, host) => {
  it.each([
    [
      "with feedback",
      "按材料改",
      { reviewFeedback: "按材料改", sources: [expect.objectContaining({ content: "  原文一段  " })] },
    ],
    ["alone", "", { sources: [expect.objectContaining({ content: "  原文一段  " })] }],
  ])("sends a typed material %s", async (_case, feedback, expected) => {
    const sent = vi.fn();
    render(host(sent));
    fireEvent.change(screen.getByRole("textbox", { name: "对标文案或视频文字材料" }), {
      target: { value: "  原文一段  " },
    });
    if (feedback) fireEvent.change(screen.getByLabelText(/核对意见|核对与修改意见/), { target: { value: feedback } });
    fireEvent.click(screen.getByRole("button", { name: "提交补充并继续当前步骤" }));
    await waitFor(() => expect(sent).toHaveBeenCalledTimes(1));
    expect(sent.mock.calls[0][0]).toEqual(expected);
    expect(sent.mock.calls[0][0].sources[0]).toEqual({
      field: "referenceSourceIds",
      kind: "text",
      sourceType: "manual",
      content: "  原文一段  ",
    });
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("a conversation card for a capability this interface does not know", () => {
  it("shows that the capability is unavailable instead of a feedback-only form", () => {
    render(card("Z99", vi.fn() as unknown as RequestFunction));
    expect(screen.getByText("此能力暂不可用", { selector: "p" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "提交补充并继续当前步骤" })).toBeNull();
  });
});
