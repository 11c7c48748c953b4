import { act, render, screen } from "@testing-library/react";
import { RequestError } from "../native/request_error";
import { useLearning, type AccountSnapshot } from "../shell";
import { create_test_shell, ShellTestProvider } from "../shell/testing";
import { pass_first_frame } from "../ui/testing/first_frame";
import ManagementView from "./ManagementView";
import { desk_blocks } from "./staff_roles";

// Passed through, so that the test can count the desk's renders.
vi.mock("./staff_roles", async (load) => {
  const roles = await load<typeof import("./staff_roles")>();
  return { ...roles, desk_blocks: vi.fn(roles.desk_blocks) };
});

const OPERATIONS: AccountSnapshot = {
  account: { id: "ops-1", username: "13800138001", name: "周经理", role: "operations" },
  modules: [],
  profiles: [],
};
const MANAGEMENT = {
  accounts: [{ id: "a1", name: "赵代理", username: "zhao", role: "agent", status: "active" }],
  codes: [],
};
const STOCK = { summary: { total: 3, unredeemed: 2, redeemed: 1, historical: 0 }, batches: [], hasMore: false };

/** A service whose every reply waits until the test answers it by path. */
function held_service() {
  const waiting = new Map<string, { resolve: (value: unknown) => void; reject: (failure: unknown) => void }>();
  const request = vi.fn(
    (path: string) =>
      new Promise<unknown>((resolve, reject) => {
        waiting.set(path, { resolve, reject });
      }),
  );
  const answer = async (path: string, value: unknown) =>
    act(async () => {
      waiting.get(path)?.resolve(value);
    });
  const fail = async (path: string, failure: unknown) =>
    act(async () => {
      waiting.get(path)?.reject(failure);
    });
  const sent = (path: string) => request.mock.calls.filter(([called]) => called === path).length;
  return { request, answer, fail, sent };
}

/** The desk opened as the shell opens it: mounted at once, its snapshot read by the shell's loader. */
async function open_desk(account = OPERATIONS) {
  const service = held_service();
  const shell = create_test_shell({ account, request: service.request });
  render(
    <ShellTestProvider shell={shell}>
      <ManagementView />
    </ShellTestProvider>,
  );
  await act(async () => {
    void shell.operations.load_view_data("manage");
  });
  return service;
}

describe("the business desk as it opens", () => {
  it("sends the stock panel's read beside the snapshot's, before either answers, and only once", async () => {
    const service = await open_desk();
    expect(service.sent("/management")).toBe(1);
    expect(service.sent("/agent-stock?page=1")).toBe(1);
    expect(screen.queryByRole("heading", { name: "代理采购与库存" })).toBeNull();

    await service.answer("/agent-stock?page=1", STOCK);
    await service.answer("/management", MANAGEMENT);
    await pass_first_frame();
    expect(screen.getByRole("heading", { name: "代理采购与库存" })).toBeInTheDocument();
    expect(screen.getByText("共 3 张 · 未兑换 2 张 · 已兑换 1 张")).toBeInTheDocument();
    expect(service.sent("/agent-stock?page=1")).toBe(1);
  });

  it("shows a failed stock read in the stock panel once the desk is there", async () => {
    const service = await open_desk();
    await service.fail(
      "/agent-stock?page=1",
      new RequestError("库存暂时无法读取", { retryable: true, outcomeUnknown: false }),
    );
    await service.answer("/management", MANAGEMENT);
    await pass_first_frame();
    const panel = screen.getByRole("heading", { name: "代理采购与库存" }).closest("section") as HTMLElement;
    expect(panel).toHaveTextContent("库存暂时无法读取");
    expect(panel).toHaveTextContent("库存未能加载，请点击刷新库存。");
    expect(service.sent("/agent-stock?page=1")).toBe(1);
  });

  it("sends no stock read for a desk without the stock panel", async () => {
    const service = await open_desk({ ...OPERATIONS, billingBasis: "actual-model-cost-v1" });
    expect(service.sent("/management")).toBe(1);
    expect(service.request.mock.calls.filter(([path]) => path.startsWith("/agent-stock"))).toEqual([]);
  });

  it("opened again on the snapshot kept from before, sends the stock read as it opens, once", async () => {
    const service = held_service();
    const shell = create_test_shell({
      account: OPERATIONS,
      request: service.request,
      records: { management: MANAGEMENT },
    });
    render(
      <ShellTestProvider shell={shell}>
        <ManagementView />
      </ShellTestProvider>,
    );
    // The stock panel lies under the desk's first screen, so it is not there yet; its read is out.
    expect(screen.getByRole("heading", { name: "总部办理会员升级" })).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "代理采购与库存" })).toBeNull();
    expect(service.sent("/agent-stock?page=1")).toBe(1);

    await pass_first_frame();
    await service.answer("/agent-stock?page=1", STOCK);
    expect(screen.getByText("共 3 张 · 未兑换 2 张 · 已兑换 1 张")).toBeInTheDocument();
    expect(service.sent("/agent-stock?page=1")).toBe(1);
  });

  it("is not rendered again when the shell renders again for the learning snapshot read beside it", async () => {
    // The shell's place for a view renders again when the data it mounts views by changes.
    function Place() {
      useLearning();
      return <ManagementView />;
    }
    const service = held_service();
    const shell = create_test_shell({ account: OPERATIONS, request: service.request });
    render(
      <ShellTestProvider shell={shell}>
        <Place />
      </ShellTestProvider>,
    );
    await act(async () => {
      void shell.operations.load_view_data("manage");
    });
    await service.answer("/management", MANAGEMENT);
    await pass_first_frame();
    const renders = vi.mocked(desk_blocks).mock.calls.length;

    await service.answer("/learning", { enrollments: [] });
    expect(shell.state.get().records.learning).not.toBeNull();
    expect(vi.mocked(desk_blocks).mock.calls.length).toBe(renders);
    expect(screen.getByRole("heading", { name: "客户与工作人员" })).toBeInTheDocument();
  });
});
