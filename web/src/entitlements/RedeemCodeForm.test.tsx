import { act, fireEvent, render, screen } from "@testing-library/react";
import type { RequestFunction } from "../native/request_client";
import { RequestError } from "../native/request_error";
import { RedeemCodeForm } from "./RedeemCodeForm";

function show(redeem: () => unknown, onRedeemed: () => Promise<void>) {
  const bodies: unknown[] = [];
  const request = (async (_path: string, body?: unknown) => {
    bodies.push(body);
    return redeem();
  }) as unknown as RequestFunction;
  render(<RedeemCodeForm request={request} onRedeemed={onRedeemed} />);
  return bodies;
}

const settle = () => act(async () => {});
const field = () => screen.getByLabelText("激活码", { selector: "input" }) as HTMLInputElement;

describe("code redemption", () => {
  it("sends the trimmed code and words an unknown code, keeping it for correction", async () => {
    const bodies = show(() => {
      throw new RequestError("激活码不存在", { retryable: false, outcomeUnknown: false });
    }, vi.fn());
    fireEvent.change(field(), { target: { value: "  SELVANE-X  " } });
    fireEvent.submit(field().form!);
    await settle();
    expect(bodies).toEqual([{ code: "SELVANE-X" }]);
    expect(screen.getByRole("alert")).toHaveTextContent("激活码不正确，请核对后重新兑换。");
    expect(field()).toHaveAttribute("aria-invalid", "true");
    expect(field().value).toBe("  SELVANE-X  ");
  });

  it("shows a redemption whose refresh failed as done, with the refresh to retry on its own", async () => {
    const onRedeemed = vi.fn().mockRejectedValueOnce(new Error("连接暂时中断")).mockResolvedValueOnce(undefined);
    const bodies = show(() => ({ ok: true }), onRedeemed);
    fireEvent.change(field(), { target: { value: "SELVANE-STANDARD-30" } });
    fireEvent.submit(field().form!);
    await settle();
    expect(screen.getByRole("status")).toHaveTextContent("激活码已兑换，但会员信息刷新未完成：连接暂时中断");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(field().value).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "重新刷新会员信息" }));
    await settle();
    expect(onRedeemed).toHaveBeenCalledTimes(2);
    expect(bodies).toHaveLength(1);
    expect(screen.queryByRole("status")).toBeNull();
  });
});
