import { render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { RequestFunction } from "../../native/request_client";
import { GuidedWorkflowPage } from "./GuidedWorkflowPage";

const workflow = (id: string) => ({
  id,
  version: 1,
  expectedVersion: 1,
  state: "completed",
  mode: "single",
  profileId: "store-1",
  platformAccountId: "douyin-1",
  steps: [],
  allowedActions: [],
});

const CATALOG = {
  scopes: [{ profileId: "store-1", platformAccountId: "douyin-1", profileName: "演示门店", platform: "douyin" }],
  tools: [],
  library: true,
};

function page(workflowId: string, request: RequestFunction) {
  return (
    <GuidedWorkflowPage
      request={request}
      navigate={() => undefined}
      openBusinessProfile={() => undefined}
      accountId="a-1"
      memory={{
        formDrafts: {},
        pendingCreates: {},
        setFormDrafts: () => undefined,
        setPendingCreates: () => undefined,
      }}
      workflowId={workflowId}
    />
  );
}

describe("the guided page opening another workflow", () => {
  it("starts without the page error of the workflow shown before", async () => {
    let catalogReads = 0;
    const request = vi.fn(async (path: string) => {
      if (path.startsWith("/prompt-r1/catalog")) {
        catalogReads += 1;
        if (catalogReads === 1) throw new Error("账号权限暂时无法读取。");
        return CATALOG;
      }
      return workflow(new URLSearchParams(path.split("?")[1]).get("id") ?? "");
    }) as unknown as RequestFunction;
    const { rerender } = render(page("wf-1", request));
    await screen.findByText("账号权限暂时无法读取。");
    rerender(page("wf-2", request));
    // Settled once the catalog read again shows the scopes.
    await screen.findByText(/演示门店/);
    expect(request).toHaveBeenCalledWith("/prompt-r1/workflow?id=wf-2");
    expect(screen.queryByText("账号权限暂时无法读取。")).toBeNull();
  });
});
