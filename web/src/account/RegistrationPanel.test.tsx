import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { RequestError } from "../native/request_error";
import { RegistrationPanel } from "./RegistrationPanel";

const device = () => ({ platform: "windows", deviceId: "0b3b6f2a-6c1e-4b69-9a53-1f0d2a7c5e11" });
const challenge = {
  challengeId: "ch-1",
  purpose: "register",
  maskedPhone: "138****8000",
  expiresAt: Date.now() + 300_000,
  resendAt: Date.now() + 60_000,
};
const unknown = () =>
  new RequestError("暂未收到提交结果，操作可能已成功。请先查看对应记录，避免重复操作。", {
    retryable: false,
    outcomeUnknown: true,
  });

async function fill_and_register(request: ReturnType<typeof service>, onRegistered = vi.fn()) {
  render(<RegistrationPanel request={request} device={device} available onRegistered={onRegistered} />);
  fireEvent.change(screen.getByLabelText("注册手机号"), { target: { value: "13800138000" } });
  fireEvent.click(screen.getByRole("button", { name: "发送验证码" }));
  fireEvent.change(await screen.findByLabelText("注册验证码"), { target: { value: "123456" } });
  fireEvent.change(screen.getByLabelText("设置密码"), { target: { value: "secret12" } });
  fireEvent.change(screen.getByLabelText("确认密码"), { target: { value: "secret12" } });
  fireEvent.click(screen.getByLabelText("我已阅读并确认账号与资料使用说明"));
  fireEvent.click(screen.getByRole("button", { name: "注册账号" }));
  return onRegistered;
}

function service(register: () => Promise<unknown>) {
  return vi.fn((path: string, _body?: unknown): Promise<unknown> => {
    if (path === "/status") return Promise.resolve({});
    if (path === "/sms/challenges") return Promise.resolve(challenge);
    return register();
  });
}

describe("registration panel", () => {
  it("replays a registration whose outcome is unknown with the identical body", async () => {
    let attempt = 0;
    const request = service(() => (++attempt === 1 ? Promise.reject(unknown()) : Promise.resolve({ ok: true })));
    const onRegistered = await fill_and_register(request);

    expect(await screen.findByText("结果待确认，请保留当前页面并核对原请求。")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "注册账号" }).closest("fieldset")).toBeDisabled();
    // The leave guard is attached by an effect just after the text renders.
    await waitFor(() => {
      const blocked = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(blocked);
      expect(blocked.defaultPrevented).toBe(true);
    });

    fireEvent.click(screen.getByRole("button", { name: "核对原请求" }));
    await waitFor(() => expect(onRegistered).toHaveBeenCalledWith("13800138000"));
    const sent = request.mock.calls.filter(([path]) => path === "/sms/register").map(([, body]) => body);
    expect(sent).toHaveLength(2);
    expect(sent[1]).toEqual(sent[0]);
    expect(sent[0]).toMatchObject({
      platform: "windows",
      challengeId: "ch-1",
      code: "123456",
      agreement: true,
      password: "secret12",
    });
    expect(sent[0]).not.toHaveProperty("aiConsent");
  });

  it("a known refusal leaves the form open for a new attempt with a new request identifier", async () => {
    const refusal = new RequestError("验证码不正确", { status: 400, retryable: false, outcomeUnknown: false });
    const request = service(() => Promise.reject(refusal));
    await fill_and_register(request);
    expect(await screen.findByText("验证码不正确")).toBeInTheDocument();
    expect(screen.queryByText("核对原请求")).toBeNull();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "注册账号" }));
    });
    const ids = request.mock.calls
      .filter(([path]) => path === "/sms/register")
      .map(([, body]) => (body as { requestId?: unknown } | undefined)?.requestId);
    expect(ids).toHaveLength(2);
    expect(ids[0]).not.toBe(ids[1]);
  });

  it("an old account sends its name and password and no new password", async () => {
    const request = service(() => Promise.resolve({}));
    render(<RegistrationPanel request={request} device={device} available onRegistered={vi.fn()} />);
    fireEvent.change(screen.getByLabelText("注册手机号"), { target: { value: "13800138000" } });
    fireEvent.click(screen.getByRole("button", { name: "发送验证码" }));
    fireEvent.change(await screen.findByLabelText("注册验证码"), { target: { value: "123456" } });
    fireEvent.click(screen.getByLabelText("我有尚未绑定手机号的旧账号"));
    fireEvent.change(screen.getByLabelText("原账号"), { target: { value: " old-user " } });
    fireEvent.change(screen.getByLabelText("原登录密码"), { target: { value: "oldpass" } });
    fireEvent.click(screen.getByLabelText("我已阅读并确认账号与资料使用说明"));
    fireEvent.click(screen.getByRole("button", { name: "绑定旧账号" }));
    await waitFor(() => expect(request.mock.calls.some(([path]) => path === "/sms/register")).toBe(true));
    const body = request.mock.calls.find(([path]) => path === "/sms/register")![1];
    expect(body).toMatchObject({ legacyUsername: "old-user", legacyPassword: "oldpass" });
    expect(body).not.toHaveProperty("password");
    expect(body).not.toHaveProperty("inviteToken");
  });

  it("counts down after SMS_UNAVAILABLE", async () => {
    const request = vi.fn((path: string): Promise<unknown> =>
      path === "/status"
        ? Promise.resolve({})
        : Promise.reject(
            new RequestError("短信暂不可用", {
              code: "SMS_UNAVAILABLE",
              status: 503,
              retryable: false,
              outcomeUnknown: false,
            }),
          ),
    );
    render(<RegistrationPanel request={request} device={device} available onRegistered={vi.fn()} />);
    fireEvent.change(screen.getByLabelText("注册手机号"), { target: { value: "13800138000" } });
    fireEvent.click(screen.getByRole("button", { name: "发送验证码" }));
    expect(await screen.findByRole("button", { name: /秒后可重新申请$/ })).toBeDisabled();
  });

  it("starts the resend countdown at the service's wait, also between two clock ticks", async () => {
    const opened = 1_700_000_000_000;
    const clock = vi.spyOn(Date, "now").mockReturnValue(opened);
    try {
      const sent_at = opened + 900;
      const request = vi.fn((path: string): Promise<unknown> => {
        if (path === "/status") return Promise.resolve({});
        clock.mockReturnValue(sent_at);
        return Promise.resolve({ ...challenge, resendAt: sent_at + 60_000, expiresAt: sent_at + 300_000 });
      });
      render(<RegistrationPanel request={request} device={device} available onRegistered={vi.fn()} />);
      fireEvent.change(screen.getByLabelText("注册手机号"), { target: { value: "13800138000" } });
      fireEvent.click(screen.getByRole("button", { name: "发送验证码" }));
      await screen.findByText(/验证码已提交发送至/);
      const send = screen.getByRole("button", { name: /秒后可重新申请$/ });
      expect(send).toHaveTextContent("60秒后可重新申请");
      expect(send).toBeDisabled();
    } finally {
      clock.mockRestore();
    }
  });

  it("shows no form while SMS registration is off", () => {
    const request = vi.fn().mockResolvedValue({});
    render(<RegistrationPanel request={request} device={device} available={false} onRegistered={vi.fn()} />);
    expect(screen.getByText("当前短信注册暂不可用，请稍后再试。")).toBeInTheDocument();
    expect(screen.queryByLabelText("注册手机号")).toBeNull();
    expect(request).not.toHaveBeenCalled();
  });
});
