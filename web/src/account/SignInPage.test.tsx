import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { RequestError } from "../native/request_error";
import { SignInPage, type SignInPageProps } from "./SignInPage";

function setup(overrides: Partial<SignInPageProps> = {}) {
  const request = vi.fn().mockResolvedValue({ ok: true });
  const props: SignInPageProps = {
    path: "/login",
    navigate: vi.fn(),
    request,
    onLogin: vi.fn().mockResolvedValue(undefined),
    device: () => "0b3b6f2a-6c1e-4b69-9a53-1f0d2a7c5e11",
    runtimeStatus: { smsRegistrationAvailable: true },
    iosCompanion: false,
    ...overrides,
  };
  render(<SignInPage {...props} />);
  return props;
}

async function sign_in(phone: string, password = " secret1") {
  const user = userEvent.setup();
  await user.type(screen.getByLabelText("登录手机号"), phone);
  await user.type(screen.getByLabelText("密码"), password);
  await user.click(screen.getByRole("button", { name: "登录" }));
}

describe("sign-in page", () => {
  it("sends the trimmed phone, the untrimmed password and the device fields, then signs in", async () => {
    const props = setup();
    await sign_in("  +8613800138000 ");
    await waitFor(() => expect(props.onLogin).toHaveBeenCalledTimes(1));
    expect(props.request).toHaveBeenCalledWith("/login", {
      phone: "+8613800138000",
      password: " secret1",
      platform: "windows",
      deviceId: "0b3b6f2a-6c1e-4b69-9a53-1f0d2a7c5e11",
    });
    expect(Object.keys((props.request as ReturnType<typeof vi.fn>).mock.calls[0][1])).toEqual([
      "phone",
      "password",
      "platform",
      "deviceId",
    ]);
  });

  it.each(["12800138000", "1380013800", "+8513800138000"])("refuses %s without sending anything", async (phone) => {
    const props = setup();
    await sign_in(phone);
    expect(await screen.findByRole("alert")).toHaveTextContent("请填写正确的手机号。");
    expect(props.request).not.toHaveBeenCalled();
  });

  it("shows the service's refusal and stays on the page", async () => {
    const props = setup({
      request: vi
        .fn()
        .mockRejectedValue(
          new RequestError("手机号或密码不正确", { status: 401, retryable: false, outcomeUnknown: false }),
        ),
    });
    await sign_in("13800138000");
    expect(await screen.findByRole("alert")).toHaveTextContent("手机号或密码不正确");
    expect(props.onLogin).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "登录" })).toBeEnabled();
  });

  it("shows the fallback text for a failure that is no error object", async () => {
    setup({ request: vi.fn().mockRejectedValue("broken") });
    await sign_in("13800138000");
    expect(await screen.findByRole("alert")).toHaveTextContent("登录未完成，请稍后重试。");
  });

  it("offers no registration link in companion mode and leaves /register by replace", () => {
    const props = setup({ path: "/register", iosCompanion: true });
    expect(props.navigate).toHaveBeenCalledWith("/login", true);
    expect(screen.queryByRole("link", { name: "注册新账号" })).toBeNull();
    expect(screen.getByRole("link", { name: "忘记密码" })).toBeInTheDocument();
  });

  it("leaves /device-recovery by replace", () => {
    const props = setup({ path: "/device-recovery" });
    expect(props.navigate).toHaveBeenCalledWith("/login", true);
  });

  it.each([
    ["/register", "注册新账号", "验证手机号并设置密码，创建你的工作台账号。"],
    ["/login-help", "找回登录密码", "用原账号绑定的手机号验证后设置新密码，资料和权益会保留。"],
    ["/anything", "登录工作台", "输入手机号和密码，进入你的工作台。"],
  ])("path %s shows its mode", async (path, heading, subtitle) => {
    setup({ path });
    // The registration form reads its AI notice: the test looks at the page once that has come.
    await waitFor(() => expect(screen.queryByText("正在读取 AI 使用说明…")).toBeNull());
    expect(screen.getByRole("heading", { level: 1, name: heading })).toBeInTheDocument();
    expect(screen.getByText(subtitle)).toBeInTheDocument();
  });
});
