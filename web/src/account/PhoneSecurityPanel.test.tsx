import { act, fireEvent, render, screen } from "@testing-library/react";
import type { RequestFunction } from "../native/request_client";
import { RequestError } from "../native/request_error";
import { PhoneSecurityPanel } from "./PhoneSecurityPanel";

const NOW = 1_750_000_000_000;
const bound = { bound: true, maskedPhone: "138****0000", version: 1, availablePurposes: ["change_old", "change_new"] };

type Handler = (body: unknown) => unknown;

function show(handlers: Record<string, Handler>) {
  const calls: Array<[string, unknown]> = [];
  const request = vi.fn(async (path: string, body?: unknown) => {
    calls.push([path, body]);
    const handler = handlers[path];
    if (!handler) throw new Error("unexpected " + path);
    return handler(body);
  }) as unknown as RequestFunction;
  render(<PhoneSecurityPanel request={request} />);
  return calls;
}

const settle = () => act(async () => {});
const input = (name: string) => screen.getByLabelText(name, { selector: "input" });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date", "setInterval", "clearInterval"] });
  vi.setSystemTime(NOW);
  localStorage.setItem("corvala-review-device", "8f1c2d3e-0000-4000-8000-000000000001");
});
afterEach(() => vi.useRealTimers());

describe("phone change in two steps", () => {
  it("proves the old phone, then verifies the new one with the same device and the proof", async () => {
    const calls = show({
      "/account/phone": () => bound,
      "/sms/challenges": (body) => {
        const purpose = (body as { purpose: string }).purpose;
        return {
          challengeId: "c-" + purpose,
          purpose,
          maskedPhone: "138****0000",
          expiresAt: NOW + 300_000,
          resendAt: NOW + 60_000,
        };
      },
      "/account/phone/verify-old": () => ({ verifiedChallengeId: "proof-1", expiresAt: NOW + 600_000 }),
      "/account/phone/change": () => ({ bound: true, maskedPhone: "139****0002", version: 2 }),
    });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "更换绑定手机号" }));
    expect(screen.queryByLabelText("绑定手机号")).toBeNull();
    fireEvent.change(input("绑定当前密码"), { target: { value: "secret1" } });
    fireEvent.click(screen.getByRole("button", { name: "验证身份并发送验证码" }));
    await settle();

    const submit = screen.getByRole("button", { name: "验证原手机号" });
    fireEvent.change(input("绑定短信验证码"), { target: { value: "12345" } });
    expect(submit).toBeDisabled();
    fireEvent.change(input("绑定短信验证码"), { target: { value: "123456" } });
    fireEvent.click(submit);
    await settle();

    expect(screen.getByText("原手机号已核验，请验证新手机号。")).toBeInTheDocument();
    fireEvent.change(input("绑定手机号"), { target: { value: "13900000002" } });
    // The old phone's challenge still holds the resend time: no new code before it passes.
    const send = screen.getByRole("button", { name: /秒后可重新申请$|验证身份并发送验证码/ });
    expect(send).toHaveTextContent("验证身份并发送验证码");
    fireEvent.click(send);
    await settle();
    fireEvent.change(input("绑定短信验证码"), { target: { value: "654321" } });
    fireEvent.click(screen.getByRole("button", { name: "确认更换手机号" }));
    await settle();

    const challenges = calls
      .filter(([path]) => path === "/sms/challenges")
      .map(([, body]) => body as Record<string, unknown>);
    expect(Object.keys(challenges[0])).toEqual(["platform", "deviceId", "purpose", "requestId", "currentPassword"]);
    expect(challenges[1]).toMatchObject({
      purpose: "change_new",
      phone: "13900000002",
      verifiedChallengeId: "proof-1",
    });
    expect(challenges[1].deviceId).toBe(challenges[0].deviceId);
    expect(screen.getByText("手机号已更新，当前登录保留，其他登录已撤销。")).toBeInTheDocument();
  });

  it("counts down a rate limit and replays an unknown outcome with the identical body", async () => {
    let attempts = 0;
    const calls = show({
      "/account/phone": () => ({ ...bound, bound: false, maskedPhone: "", availablePurposes: ["bind"] }),
      "/sms/challenges": () => {
        attempts += 1;
        if (attempts === 1) {
          throw new RequestError("发送过于频繁", {
            code: "SMS_RATE_LIMITED",
            details: { retryAt: NOW + 5_000 },
            retryable: false,
            outcomeUnknown: false,
          });
        }
        if (attempts === 2) throw new RequestError("暂未收到提交结果", { retryable: false, outcomeUnknown: true });
        return {
          challengeId: "c1",
          purpose: "bind",
          maskedPhone: "139****0002",
          expiresAt: NOW + 300_000,
          resendAt: NOW + 65_000,
        };
      },
    });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "验证身份并绑定手机号" }));
    fireEvent.change(input("绑定手机号"), { target: { value: "13900000002" } });
    fireEvent.change(input("绑定当前密码"), { target: { value: "secret1" } });
    fireEvent.click(screen.getByRole("button", { name: "验证身份并发送验证码" }));
    await settle();
    expect(screen.getByRole("button", { name: "5秒后可重新申请" })).toBeDisabled();
    await act(async () => vi.advanceTimersByTime(5_000));
    fireEvent.click(screen.getByRole("button", { name: "验证身份并发送验证码" }));
    await settle();
    expect(screen.getByText("结果尚未确认，请核对原请求，不要重新发起绑定或换绑。")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "核对原请求" }));
    await settle();
    const sent = calls.filter(([path]) => path === "/sms/challenges").map(([, body]) => body);
    expect(sent).toHaveLength(3);
    expect(sent[2]).toEqual(sent[1]);
    expect(screen.getByText("验证码已提交发送至 139****0002，请查收。")).toBeInTheDocument();
  });
});
