import { fireEvent, render, screen } from "@testing-library/react";
import type { RequestFunction } from "../native/request_client";
import { ai_status_line } from "./ai_consent_status";
import { AccountSecurityPage, type AccountSecurityProps } from "./AccountSecurityPage";

function service(phone: () => Promise<unknown>) {
  return vi.fn((path: string) => {
    if (path === "/account/phone") return phone();
    if (path === "/account/lifecycle") return new Promise(() => {});
    return Promise.reject(new Error("unexpected " + path));
  }) as unknown as RequestFunction & ReturnType<typeof vi.fn>;
}

function show(overrides: Partial<AccountSecurityProps> = {}) {
  const props: AccountSecurityProps = {
    page: "",
    name: "小林",
    request: service(() => new Promise(() => {})),
    aiConsent: undefined,
    aiPaused: false,
    onAiChanged: vi.fn(),
    onOpen: vi.fn(),
    onBack: vi.fn(),
    onReceipt: vi.fn(),
    allowRecovery: true,
    dataContent: <section data-testid="data-page" />,
    ...overrides,
  };
  const view = render(<AccountSecurityPage {...props} />);
  return { props, view };
}

describe("AI status line", () => {
  const notice = { version: "v2" };
  it.each([
    [
      "paused outranks any record",
      { state: "accepted", acceptedVersion: "v2", notice },
      true,
      "AI 同意变更尚未确认，已暂停新 AI 请求",
    ],
    ["no record yet", undefined, false, "尚未读取 AI 同意状态"],
    [
      "accepted an older notice",
      { state: "accepted", acceptedVersion: "v1", notice },
      false,
      "AI 使用说明已更新，需要重新确认",
    ],
    [
      "accepted without a notice version",
      { state: "accepted", acceptedVersion: "v1" },
      false,
      "AI 使用说明已更新，需要重新确认",
    ],
    [
      "accepted the current notice",
      { state: "accepted", acceptedVersion: "v2", notice },
      false,
      "已同意当前 AI 使用说明",
    ],
    ["required", { state: "required", notice }, false, "尚未同意 AI 使用说明"],
    ["withdrawn", { state: "withdrawn", notice }, false, "已撤回 AI 使用同意"],
    ["outdated", { state: "outdated", notice }, false, "AI 使用说明已更新，需要重新确认"],
    ["unknown state", { state: "toString", notice }, false, ""],
  ])("%s", (_case, record, paused, text) => {
    expect(ai_status_line(record, paused)).toBe(text);
  });
});

describe("account security router", () => {
  const bound = () => service(() => Promise.resolve({ maskedPhone: "138****8000" }));

  it("shows the overview with the masked login phone once read", async () => {
    show({ request: bound() });
    expect(screen.getByRole("heading", { name: "账号与安全" })).toBeInTheDocument();
    expect(screen.getByText(/小林 · 登录手机号：正在读取…/)).toBeInTheDocument();
    expect(await screen.findByText(/小林 · 登录手机号：138\*\*\*\*8000/)).toBeInTheDocument();
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual([
      "绑定手机号",
      "AI 使用与数据说明",
      "注销账号",
      "我的资料与导出",
    ]);
  });

  it.each([
    ["a failed read", () => Promise.reject(new Error("网络异常"))],
    ["a reply without a text", () => Promise.resolve({ maskedPhone: null })],
    ["an empty reply", () => Promise.resolve(null)],
  ])("reads %s as no bound phone, without an error", async (_case, phone) => {
    show({ name: "", request: service(phone) });
    expect(await screen.findByText(/尚未设置昵称 · 登录手机号：尚未绑定/)).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("opens each sub-page and goes back through its inputs", () => {
    const { props } = show();
    for (const [button, key] of [
      ["管理绑定手机号", "phone"],
      ["查看 AI 使用设置", "ai"],
      ["注销账号", "deletion"],
      ["管理我的资料", "data"],
    ]) {
      fireEvent.click(screen.getByRole("button", { name: button }));
      expect(props.onOpen).toHaveBeenLastCalledWith(key);
    }
    fireEvent.click(screen.getByRole("button", { name: "← 返回个人资料" }));
    expect(props.onBack).toHaveBeenCalledTimes(1);
  });

  it.each(["unknown", "recovery", "Phone"])("shows the overview for the segment %s", (page) => {
    show({ page });
    expect(screen.getByRole("heading", { name: "账号与安全" })).toBeInTheDocument();
  });

  it("offers no phone panel or sub-page when the companion shell refuses the role", () => {
    show({ page: "phone", allowRecovery: false });
    expect(screen.getByRole("heading", { name: "账号与安全" })).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "绑定手机号" })).toBeNull();
    expect(screen.queryByRole("button", { name: "管理绑定手机号" })).toBeNull();
  });

  it("shows the phone panel with its way back to the overview", () => {
    const { props, view } = show({ page: "phone" });
    expect(view.container.querySelector("section.lifecycle-page .sms-panel")).not.toBeNull();
    expect(screen.getByRole("heading", { name: "手机号与账号安全" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "← 返回账号与安全" }));
    expect(props.onOpen).toHaveBeenCalledWith("");
  });

  it("routes the AI and data segments to their pages", () => {
    const { view } = show({ page: "ai" });
    expect(screen.getByRole("heading", { name: "AI 使用与数据说明" })).toBeInTheDocument();
    view.unmount();
    show({ page: "data" });
    expect(screen.getByTestId("data-page")).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "账号与安全" })).toBeNull();
  });

  it("routes the deletion segment to the deletion sub-page, which reads its terms", () => {
    const { props } = show({ page: "deletion" });
    expect(screen.getByRole("heading", { name: "注销账号" })).toBeInTheDocument();
    expect(screen.getByText("正在读取账号处理说明…")).toBeInTheDocument();
    expect(props.request).toHaveBeenCalledWith("/account/lifecycle");
  });

  it("keeps the login phone when moving between sub-pages", async () => {
    const { props, view } = show({ request: bound() });
    await screen.findByText(/138\*\*\*\*8000/);
    view.rerender(<AccountSecurityPage {...props} page="ai" />);
    view.rerender(<AccountSecurityPage {...props} page="" />);
    expect(screen.getByText(/138\*\*\*\*8000/)).toBeInTheDocument();
    expect(
      (props.request as ReturnType<typeof vi.fn>).mock.calls.filter(([path]) => path === "/account/phone"),
    ).toHaveLength(1);
  });
});
