import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { PromptMaintenancePanel } from "./PromptMaintenancePanel";

const MODULES = [
  { id: "P01", name: "门店定位" },
  { id: "P04", name: "口播脚本" },
];

const OVERVIEW = {
  publishedVersion: 1,
  latestVersion: 2,
  versions: [
    { id: "v2", version: 2, created: 1, author_name: "周经理" },
    { id: "v1", version: 1, created: 1 },
  ],
  events: [],
  generation: 7,
};

type Replies = Record<string, (body: Record<string, unknown>) => unknown>;

function mount(replies: Replies, access: unknown = { available: true }) {
  const request = vi.fn(async (path: string, body?: unknown) => {
    if (path === "/prompt-maintenance/access") return access;
    const action = path.replace("/prompt-maintenance/", "");
    const reply = replies[action];
    if (!reply) throw new Error("no reply for " + action);
    return reply(body as Record<string, unknown>);
  });
  render(<PromptMaintenancePanel request={request} modules={MODULES} username="13800000000" />);
  return request;
}

const bodies = (request: ReturnType<typeof mount>, action: string) =>
  request.mock.calls.filter(([path]) => path === "/prompt-maintenance/" + action).map(([, body]) => body);

async function readVersionTwo(request: ReturnType<typeof mount>) {
  fireEvent.change(await screen.findByLabelText("当前维护账号密码"), { target: { value: "pw-1" } });
  fireEvent.click(screen.getByRole("button", { name: "读取版本列表" }));
  fireEvent.click(await screen.findByRole("button", { name: /^读取第2版/ }));
  await screen.findByRole("textbox", { name: "第2版正文（修改后保存为新版本）" });
  return request;
}

describe("the prompt maintenance panel", () => {
  it.each([["true"], [1], [{}]])("takes only the JSON value true as access, not %j", async (available) => {
    const request = mount({}, { available });
    await screen.findByText(/当前账号未开通专属维护权限/);
    expect(request).toHaveBeenCalledTimes(1);
  });

  it("sends the password only in the body, after the action's own keys", async () => {
    const request = mount({ overview: () => OVERVIEW, read: () => ({ version: 2, text: "规则二" }) });
    await readVersionTwo(request);
    expect(bodies(request, "read")).toEqual([{ version: 2, moduleId: "P01", currentPassword: "pw-1" }]);
    expect(Object.keys(bodies(request, "read")[0] as object)).toEqual(["version", "moduleId", "currentPassword"]);
  });

  it("forgets the password and what was read when the page is hidden, and drops a later reply", async () => {
    let answer: (reply: unknown) => void = () => undefined;
    const request = mount({
      overview: () => OVERVIEW,
      read: () => ({ version: 2, text: "规则二" }),
      save: () => new Promise((resolve) => (answer = resolve)),
    });
    await readVersionTwo(request);
    fireEvent.change(screen.getByRole("textbox", { name: "第2版正文（修改后保存为新版本）" }), {
      target: { value: "规则三" },
    });
    fireEvent.click(screen.getByRole("button", { name: "保存新版本" }));
    await waitFor(() => expect(bodies(request, "save")).toHaveLength(1));

    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    visibility.mockRestore();
    expect(screen.getByLabelText("当前维护账号密码")).toHaveValue("");
    expect(screen.queryByText(/当前发布：/)).toBeNull();

    await act(async () => answer({ version: 3, overview: { ...OVERVIEW, latestVersion: 3 } }));
    expect(screen.queryByText(/当前发布：/)).toBeNull();
    expect(screen.queryByText("版本已保存；本次操作未切换发布版本。")).toBeNull();
  });

  it("changing the tool forgets the password", async () => {
    const request = mount({ overview: () => OVERVIEW, read: () => ({ version: 2, text: "规则二" }) });
    await readVersionTwo(request);
    fireEvent.click(screen.getByRole("button", { name: /^工具 / }));
    fireEvent.click(screen.getByRole("button", { name: "口播脚本" }));
    expect(screen.getByLabelText("当前维护账号密码")).toHaveValue("");
    expect(screen.queryByRole("textbox", { name: /正文/ })).toBeNull();
  });

  it("refuses a body over 64,000 UTF-8 bytes before sending", async () => {
    const request = mount({ overview: () => OVERVIEW, read: () => ({ version: 2, text: "规则二" }) });
    await readVersionTwo(request);
    fireEvent.change(screen.getByRole("textbox", { name: "第2版正文（修改后保存为新版本）" }), {
      target: { value: "规".repeat(21_334) },
    });
    fireEvent.click(screen.getByRole("button", { name: "保存新版本" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "正文超过64KB，请保留原文并联系开发处理，不要删减规则。",
    );
    expect(bodies(request, "save")).toEqual([]);
  });

  it("re-sends a failed test with the same request id and confirms it once", async () => {
    let fail = true;
    const request = mount({
      overview: () => OVERVIEW,
      read: () => ({ version: 2, text: "规则二" }),
      "test-samples": () => [{ id: "task-000123", created: 1, status: "completed", input: { goal: "引流" } }],
      test: () => {
        if (fail) throw new Error("暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。");
        return { reference: "ref-1", version: 2 };
      },
    });
    await readVersionTwo(request);
    fireEvent.click(screen.getByRole("button", { name: "读取最近20个原任务样本" }));
    fireEvent.click(await screen.findByRole("button", { name: /^选择同工具的测试样本 / }));
    fireEvent.click(screen.getByRole("button", { name: /000123$/ }));
    fireEvent.click(screen.getByRole("checkbox", { name: "确认按现有测试预算和积分规则测试第2版" }));
    fireEvent.click(screen.getByRole("button", { name: "提交一次版本测试" }));
    await screen.findByText(/上次提交结果尚未确认/);

    fail = false;
    expect(screen.getByRole("checkbox", { name: "确认按现有测试预算和积分规则测试第2版" })).toBeChecked();
    fireEvent.click(screen.getByRole("button", { name: "核对上次提交（不重复预留）" }));
    await screen.findByText("测试第2版已提交。接口接收不等于生成或内容验收通过。");
    const [first, second] = bodies(request, "test") as Array<Record<string, unknown>>;
    expect(second.requestId).toBe(first.requestId);
    expect(first).toMatchObject({ sourceTaskId: "task-000123", version: 2, confirmed: true });
  });
});
