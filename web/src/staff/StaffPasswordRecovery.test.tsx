import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { Mock } from "vitest";
import { RequestError } from "../native/request_error";
import { StaffPasswordRecovery, eligible_accounts, type RecoveryAccount } from "./StaffPasswordRecovery";

const accounts: RecoveryAccount[] = [
  { id: "u1", name: "王一", username: "wang1", role: "member", status: "active" },
  { id: "u2", name: "李二", username: "li2", role: "member", status: "disabled" },
  { id: "u3", name: "张三", username: "zhang3", role: "operations", status: "active" },
  { id: "u4", name: "赵四", username: "zhao4", role: "teacher", status: "active" },
  { id: "u5", name: "钱五", username: "qian5", role: "technical", status: "active" },
  { id: "me", name: "我", username: "tech", role: "technical", status: "active" },
];
const technical = { id: "me", username: "tech", role: "technical" };
const operations = { id: "u3", username: "zhang3", role: "operations" };
const RECORD = "电话回拨核实，本人确认";
const credential = {
  id: "c1",
  username: "wang1",
  token: "ONE-TIME-TOKEN-123",
  expires: Date.UTC(2026, 11, 14, 15, 30),
};

type RequestMock = Mock<(path: string, body?: unknown) => Promise<unknown>>;

const open_panel = () => fireEvent.click(screen.getByText("协助找回登录密码"));

/** The panel as a user meets it: rendered closed, then opened. */
function mount(request: RequestMock, operator = technical) {
  render(<StaffPasswordRecovery request={request} accounts={accounts} operator={operator} />);
  open_panel();
}

const fill_record = (text: string) =>
  fireEvent.change(screen.getByLabelText("身份核验记录"), { target: { value: text } });
function fill(record = RECORD) {
  fireEvent.change(screen.getByLabelText("需要恢复的账号"), { target: { value: "u1" } });
  fill_record(record);
  fireEvent.click(screen.getByLabelText("我已核实这是账号本人提出的找回请求"));
  fireEvent.change(screen.getByLabelText("你的当前登录密码"), { target: { value: "s3cret" } });
}
const submit = () => fireEvent.click(screen.getByRole("button", { name: "创建一次性恢复凭据" }));
const issued_ids = (request: RequestMock) =>
  request.mock.calls
    .filter(([path]) => path === "/password-recovery/issue")
    .map(([, body]) => (body as { requestId?: unknown }).requestId);

describe("staff password recovery", () => {
  it.each([
    ["an operations operator", operations, ["wang1"]],
    ["a technical operator", technical, ["wang1", "zhang3", "zhao4"]],
  ])("offers %s only active accounts of its allowed roles, never itself", (_name, operator, usernames) => {
    expect(eligible_accounts(accounts, operator).map((account) => account.username)).toEqual(usernames);
  });

  it("renders its form only while open, and keeps what was entered while it is closed", () => {
    const request: RequestMock = vi.fn();
    render(<StaffPasswordRecovery request={request} accounts={accounts} operator={technical} />);
    const details = screen.getByText("协助找回登录密码").closest("details") as HTMLDetailsElement;
    expect(details.open).toBe(false);
    expect(screen.queryByLabelText("身份核验记录")).toBeNull();

    open_panel();
    expect(details.open).toBe(true);
    fill();
    open_panel();
    expect(details.open).toBe(false);
    expect(screen.queryByLabelText("身份核验记录")).toBeNull();

    open_panel();
    expect(screen.getByLabelText("需要恢复的账号")).toHaveValue("u1");
    expect(screen.getByLabelText("身份核验记录")).toHaveValue(RECORD);
    expect(screen.getByLabelText("我已核实这是账号本人提出的找回请求")).toBeChecked();
    expect(screen.getByLabelText("你的当前登录密码")).toHaveValue("s3cret");
  });

  it("lists the choices as name · user name after the placeholder", () => {
    mount(vi.fn(), operations);
    const options = screen.getAllByRole("option").map((option) => option.textContent);
    expect(options).toEqual(["请选择已核实的账号", "王一 · wang1"]);
  });

  it("issues the credential, empties the password and shows the credential with its expiry", async () => {
    const request: RequestMock = vi.fn().mockResolvedValue(credential);
    mount(request);
    fill();
    submit();
    expect(await screen.findByText("wang1 的恢复凭据")).toBeInTheDocument();
    expect(request).toHaveBeenCalledWith("/password-recovery/issue", {
      username: "wang1",
      reason: RECORD,
      confirmed: true,
      requestId: expect.stringMatching(/^[0-9a-f-]{36}$/),
      currentPassword: "s3cret",
    });
    expect(screen.getByText("ONE-TIME-TOKEN-123")).toBeInTheDocument();
    const expiry = new Date(credential.expires).toLocaleString("zh-CN", { hour12: false });
    expect(
      screen.getByText(new RegExp("^有效至 " + expiry.replace(/[/]/g, "\\/") + "。请通过刚才核实的联系方式")),
    ).toBeInTheDocument();
    expect(screen.getByLabelText("你的当前登录密码")).toHaveValue("");
  });

  it("re-sends the same request identifier until the account or record changes; a change clears the tick", async () => {
    const request: RequestMock = vi
      .fn()
      .mockRejectedValue(new RequestError("当前密码不正确", { status: 403, retryable: false, outcomeUnknown: false }));
    mount(request);
    fill();
    submit();
    expect(await screen.findByRole("alert")).toHaveTextContent("当前密码不正确");
    submit();
    await waitFor(() => expect(issued_ids(request)).toHaveLength(2));
    fill_record(RECORD + "。");
    expect(screen.getByLabelText("我已核实这是账号本人提出的找回请求")).not.toBeChecked();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    fireEvent.click(screen.getByLabelText("我已核实这是账号本人提出的找回请求"));
    submit();
    await waitFor(() => expect(issued_ids(request)).toHaveLength(3));
    const [first, again, edited] = issued_ids(request);
    expect(again).toBe(first);
    expect(edited).not.toBe(first);
  });

  it.each([
    ["a record shorter than 10 characters", () => fill("太短的记录")],
    [
      "no tick",
      () => {
        fill();
        fireEvent.click(screen.getByLabelText("我已核实这是账号本人提出的找回请求"));
      },
    ],
    [
      "no password",
      () => {
        fill();
        fireEvent.change(screen.getByLabelText("你的当前登录密码"), { target: { value: "" } });
      },
    ],
  ])("sends nothing with %s", (_name, prepare) => {
    const request: RequestMock = vi.fn().mockResolvedValue(credential);
    mount(request);
    prepare();
    submit();
    expect(request).not.toHaveBeenCalled();
  });

  it("revokes the credential and keeps it shown when revoking fails", async () => {
    const request: RequestMock = vi
      .fn()
      .mockResolvedValueOnce(credential)
      .mockRejectedValueOnce(new RequestError("撤销失败", { status: 500, retryable: true, outcomeUnknown: false }))
      .mockResolvedValueOnce({ ok: true });
    mount(request);
    fill();
    submit();
    fireEvent.click(await screen.findByRole("button", { name: "撤销这份凭据" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("撤销失败");
    expect(screen.getByText("ONE-TIME-TOKEN-123")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "撤销这份凭据" }));
    await waitFor(() => expect(screen.queryByText("ONE-TIME-TOKEN-123")).not.toBeInTheDocument());
    expect(request).toHaveBeenLastCalledWith("/password-recovery/revoke", { id: "c1" });
  });

  it("disables the form while sending and enables it again after a failure", async () => {
    let fail!: (reason: unknown) => void;
    const request: RequestMock = vi.fn().mockReturnValue(new Promise((_done, reject) => (fail = reject)));
    mount(request);
    fill();
    submit();
    expect(await screen.findByRole("button", { name: "正在创建…" })).toBeDisabled();
    expect(screen.getByLabelText("身份核验记录")).toBeDisabled();
    fail(new RequestError("暂时无法创建", { status: 500, retryable: true, outcomeUnknown: false }));
    expect(await screen.findByRole("alert")).toHaveTextContent("暂时无法创建");
    expect(screen.getByLabelText("身份核验记录")).toBeEnabled();
    expect(screen.getByRole("button", { name: "创建一次性恢复凭据" })).toBeEnabled();
  });

  it("hides the credential without sending anything", async () => {
    const request: RequestMock = vi.fn().mockResolvedValue(credential);
    mount(request);
    fill();
    submit();
    fireEvent.click(await screen.findByRole("button", { name: "隐藏凭据" }));
    expect(screen.queryByText("ONE-TIME-TOKEN-123")).not.toBeInTheDocument();
    expect(request).toHaveBeenCalledTimes(1);
  });
});
