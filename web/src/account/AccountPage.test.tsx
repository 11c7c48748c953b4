import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { RequestFunction } from "../native/request_client";
import type { AccountSnapshot, RunOperation } from "../shell";
import { AccountPage } from "./AccountPage";

function show(snapshot: Partial<AccountSnapshot> = {}, reply: Promise<unknown> = Promise.resolve({ ok: true })) {
  const request = vi.fn(() => reply) as unknown as RequestFunction & ReturnType<typeof vi.fn>;
  const setError = vi.fn();
  const notices: string[] = [];
  // The shell's runner: runs once, shows a failure in the error strip.
  const run_operation: RunOperation = async (operation, success) => {
    try {
      const result = await operation();
      notices.push(success ?? "");
      return result;
    } catch (failure) {
      setError((failure as Error).message);
      return undefined;
    }
  };
  const navigate = vi.fn();
  render(
    <AccountPage
      snapshot={{ account: { id: "a1", username: "13800138000", name: "林小满", role: "member" }, ...snapshot }}
      accountLabel="年度会员"
      busy={false}
      request={request}
      run_operation={run_operation}
      setError={setError}
      deviceId={() => "8f1c2d3e-0000-4000-8000-000000000001"}
      navigate={navigate}
    />,
  );
  return { request, setError, notices, navigate };
}

const field = (label: string) => screen.getByLabelText(label, { selector: "input" }) as HTMLInputElement;

function fill(values: { current?: string; password: string; confirm: string }) {
  if (values.current !== undefined) fireEvent.change(field("当前密码"), { target: { value: values.current } });
  fireEvent.change(field("新密码（至少6位）"), { target: { value: values.password } });
  fireEvent.change(field("确认新密码"), { target: { value: values.confirm } });
  fireEvent.submit(screen.getByRole("button", { name: "保存登录信息" }).closest("form")!);
}

describe("account page", () => {
  it("shows the overview and opens account security", () => {
    const { navigate } = show();
    expect(screen.getByRole("heading", { name: "我的 / 关于" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "林小满" })).toBeInTheDocument();
    expect(screen.getByText("林")).toHaveClass("avatar");
    expect(screen.getByText("年度会员")).toBeInTheDocument();
    expect(screen.getByText("关于Selvane")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "账号与安全" }));
    expect(navigate).toHaveBeenCalledWith("/account/security");
  });

  it.each([
    ["five characters", "abcde", "abcde", "密码至少6位"],
    ["five characters within blanks", "  abcde  ", "  abcde  ", "密码至少6位"],
    ["sixteen characters", "a".repeat(16), "a".repeat(16), "密码最多15位，请缩短后重试"],
    ["a short confirmation", "abcdef", "abc", "密码至少6位"],
    ["two different passwords", "abcdef", "abcdeg", "两次新密码不一致，请重新确认。"],
  ])("refuses %s before sending", (_case, password, confirm, message) => {
    const { request, setError } = show();
    fill({ current: "old-secret", password, confirm });
    expect(setError).toHaveBeenCalledWith(message);
    expect(request).not.toHaveBeenCalled();
  });

  it("sends the passwords as typed with the account and device, then clears the form", async () => {
    const { request, notices } = show();
    expect(screen.getByRole("heading", { name: "修改登录密码" })).toBeInTheDocument();
    fill({ current: " old-secret", password: " abcdef ", confirm: " abcdef " });
    await waitFor(() => expect(notices).toEqual(["登录信息已保存"]));
    expect(request).toHaveBeenCalledWith("/credentials", {
      currentPassword: " old-secret",
      password: " abcdef ",
      confirmPassword: " abcdef ",
      username: "13800138000",
      deviceId: "8f1c2d3e-0000-4000-8000-000000000001",
    });
    expect(field("新密码（至少6位）")).toHaveValue("");
  });

  it("asks for no current password while credentials are still to be set up", async () => {
    const { request, notices } = show({ needsCredentialSetup: true });
    expect(screen.getByRole("heading", { name: "设置登录密码" })).toBeInTheDocument();
    expect(screen.getByText("设置后即可用手机号和密码登录，现有记录会保留。")).toBeInTheDocument();
    expect(screen.queryByLabelText("当前密码", { selector: "input" })).toBeNull();
    fill({ password: "abcdef", confirm: "abcdef" });
    await waitFor(() => expect(notices).toHaveLength(1));
    expect(request.mock.calls[0][1]).not.toHaveProperty("currentPassword");
  });

  it("shows the service's refusal in the error strip and keeps the typed values", async () => {
    const { setError } = show({}, Promise.reject(new Error("当前密码不正确")));
    fill({ current: "wrong-one", password: "abcdef", confirm: "abcdef" });
    await waitFor(() => expect(setError).toHaveBeenCalledWith("当前密码不正确"));
    expect(field("当前密码")).toHaveValue("wrong-one");
  });
});
