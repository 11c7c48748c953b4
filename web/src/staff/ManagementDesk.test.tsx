import { fireEvent, render, screen, within } from "@testing-library/react";
import type { Mock } from "vitest";
import { RequestError } from "../native/request_error";
import { pass_first_frame } from "../ui/testing/first_frame";
import { ManagementDesk, type DeskServices } from "./ManagementDesk";
import type { ManagementSnapshot } from "./management_api";

const management: ManagementSnapshot = {
  accounts: [
    { id: "m1", name: "王小店", username: "wang", role: "member", status: "active", tier: "trial", expires: null },
    { id: "a1", name: "赵代理", username: "zhao", role: "agent", status: "active" },
    { id: "a2", name: "钱代理", username: "qian", role: "agent", status: "stopped" },
  ],
  codes: [{ id: "c1", hint: "AB12", tier: "standard", duration: 3, unit: "months", points: 30, redeemed_by: "m1" }],
};

type Request = Mock<(path: string, body?: unknown) => Promise<unknown>>;

/** The desk as it is shown: rendered, and the blocks it draws after its first frame too. */
async function mount(role: string, costBased: boolean, request: Request = vi.fn(async () => ({ batches: [] }))) {
  const services = render_desk(role, costBased, request);
  await pass_first_frame();
  return services;
}

function render_desk(role: string, costBased: boolean, request: Request = vi.fn(async () => ({ batches: [] }))) {
  const services: DeskServices = {
    request,
    runOperation: async (operation) => {
      try {
        return await operation();
      } catch {
        return undefined;
      }
    },
    busy: false,
    loadManagement: vi.fn(async () => undefined),
    refreshManagement: vi.fn(async () => undefined),
    setNotice: vi.fn(),
    setPageError: vi.fn(),
    issuedCodes: [],
    setIssuedCodes: vi.fn(),
  };
  render(
    <ManagementDesk
      account={{ id: "me", username: "me", name: "周经理", role }}
      costBased={costBased}
      pointsLabel="积分"
      management={management}
      services={services}
    />,
  );
  return services;
}

const panel_named = (heading: string) =>
  screen.getByRole("heading", { name: heading }).closest("section") as HTMLElement;
const people = () => panel_named("客户与工作人员");

describe("the business desk", () => {
  it("an agent under cost-based billing sees only the people list, in four columns", async () => {
    await mount("agent", true);
    expect(screen.getByRole("heading", { name: "我的客户" })).toBeInTheDocument();
    expect(screen.getAllByRole("heading", { level: 2 }).map((heading) => heading.textContent)).toEqual([
      "客户与工作人员",
    ]);
    expect(
      within(people())
        .getAllByRole("columnheader")
        .map((cell) => cell.textContent),
    ).toEqual(["姓名", "身份", "状态", "操作"]);
  });

  it("headquarters under the points model stop only active agents, after the confirmation", async () => {
    const request: Request = vi.fn(async () => ({ batches: [] }));
    await mount("operations", false, request);
    const stops = within(people()).getAllByRole("button", { name: "停止合作" });
    expect(stops).toHaveLength(1);
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false);
    fireEvent.click(stops[0]);
    expect(confirm).toHaveBeenCalledWith("停止该代理合作？其客户转总部管理，已购权益和未兑换码保留。");
    expect(request.mock.calls.filter(([path]) => path === "/agent/stop")).toHaveLength(0);
  });

  it("a filter that matches nobody says so across all columns", async () => {
    await mount("technical", false);
    fireEvent.change(screen.getByRole("searchbox", { name: "查找客户与工作人员" }), { target: { value: "不存在" } });
    const cell = within(people()).getByRole("cell", { name: "没有找到相应人员，请更换姓名查找。" });
    expect(cell).toHaveAttribute("colspan", "6");
  });

  it("a code issue with an unknown outcome locks the form until the identical body is sent again", async () => {
    const request: Request = vi.fn(async (path: string) => {
      if (path === "/codes") throw new RequestError("暂未收到提交结果", { retryable: false, outcomeUnknown: true });
      return { batches: [] };
    });
    await mount("technical", false, request);
    const panel = panel_named("总部直发激活码");
    fireEvent.change(within(panel).getByRole("textbox", { name: "发码业务单号" }), { target: { value: "R-100" } });
    fireEvent.click(within(panel).getByRole("button", { name: "生成测试码" }));
    const recheck = await within(panel).findByRole("button", { name: "按原请求核对" });
    expect(within(panel).getByRole("textbox", { name: "发码业务单号" })).toBeDisabled();
    request.mockImplementation(async () => [{ id: "k1", code: "SV-1" }]);
    fireEvent.click(recheck);
    await within(panel).findByRole("button", { name: "生成测试码" });
    const posts = request.mock.calls.filter(([path]) => path === "/codes").map(([, body]) => body);
    expect(posts).toEqual([posts[0], posts[0]]);
    expect(posts[0]).toMatchObject({ reference: "R-100", duration: 30, unit: "days" });
  });

  it("the operations desk's first frame draws the code and purchase panels' headings and notes, their forms after it", async () => {
    render_desk("operations", false);
    const forms = () => ["总部直发激活码", "购买积分入账"].map((name) => panel_named(name).querySelector("form"));
    expect(screen.getByText("直接提供给客户。分配给代理请使用下方「代理采购与库存」。")).toBeInTheDocument();
    expect(screen.getByText("当前为测试环境，页面数值不代表已批准的价格。仅总部可以入账。")).toBeInTheDocument();
    expect(forms()).toEqual([null, null]);
    await pass_first_frame();
    expect(forms()).toEqual([expect.any(HTMLFormElement), expect.any(HTMLFormElement)]);
    expect(screen.getByRole("button", { name: "生成测试码" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "确认入账" })).toBeInTheDocument();
  });

  it.each([
    [
      "operations",
      false,
      ["总部办理会员升级", "总部直发激活码", "购买积分入账"],
      ["代理采购与库存", "客户与工作人员", "全部激活码兑换记录（含历史）"],
    ],
    ["agent", false, ["我的激活码库存", "客户与工作人员", "全部激活码兑换记录（含历史）"], []],
  ])(
    "the %s desk (cost-based %s) draws its first screen first and the blocks under it after that frame",
    async (role, costBased, first, later) => {
      render_desk(role, costBased);
      const headings = () => screen.getAllByRole("heading", { level: 2 }).map((heading) => heading.textContent);
      expect(headings()).toEqual(first);
      await pass_first_frame();
      expect(headings()).toEqual([...first, ...later]);
    },
  );
});
