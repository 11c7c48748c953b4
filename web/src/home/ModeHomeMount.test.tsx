import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { AccountSnapshot } from "../shell";
import { ShellTestProvider } from "../shell/testing";
import ModeHomeMount from "./ModeHomeMount";

const NOTICE = { version: "2024-11" };
const CURRENT_CONSENT = { state: "accepted", acceptedVersion: "2024-11", notice: NOTICE };
const COMPLETE_STORE = { industry: "餐饮", city: "成都", priceRange: "50-80元" };
const store = (data: Record<string, string>) => {
  const profile = { id: "p1", name: "老王面馆", data };
  return [profile];
};

function member(fields: Partial<AccountSnapshot> = {}, expires?: number): AccountSnapshot {
  return {
    account: { id: "m1", username: "13800000000", name: "王老板", role: "member", tier: "standard", expires },
    newTaskRoute: "prompt-r1",
    modules: [],
    profiles: store(COMPLETE_STORE),
    balance: { gift: 0, purchased: 3, learning: 1 },
    ...fields,
  };
}

async function mount(account: AccountSnapshot, consent: unknown) {
  const request = vi.fn(async () => ({ balances: {} }));
  render(
    <ShellTestProvider account={account} path="/home" request={request} state={{ consent: consent as never }}>
      <ModeHomeMount />
    </ShellTestProvider>,
  );
  // The home's panels read on mount: the test looks at the home they settle in.
  await waitFor(() => expect(screen.queryByText(/^正在读取/)).toBeNull());
}

describe("the guided-mode home's needs panel", () => {
  it("lists every open matter in order, and each button leads to where it is settled", async () => {
    const user = userEvent.setup();
    await mount(
      member({
        needsCredentialSetup: true,
        notices: [{ id: "n1", title: "总部提醒：本周课程已更新" }],
        profiles: store({ industry: "餐饮" }),
      }),
      { state: "accepted", acceptedVersion: "2024-10", notice: NOTICE },
    );
    const panel = screen.getByRole("region", { name: "需要处理的事项" });
    expect([...panel.querySelectorAll(".r1-home-need")].map((line) => line.querySelector("p")?.textContent)).toEqual([
      "新 AI 任务需要先阅读并同意使用说明；已有成果仍可查看。",
      "请先设置登录密码，保护账号与已有记录。",
      "当前会员资格尚未开通或已到期，生成任务暂不可提交。",
      "门店资料还需填写：门店所在城市、顾客一次消费的大致金额。",
      "总部提醒：本周课程已更新",
    ]);
    // Between the overview and the shortcuts.
    const tools = screen.getByRole("region", { name: "从这里开始" });
    expect(panel.compareDocumentPosition(tools) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();

    for (const [button, path] of [
      ["查看 AI 使用说明", "/account/security/ai"],
      ["设置登录信息", "/account"],
      ["查看会员与积分", "/membership"],
      ["填写门店资料", "/profiles"],
    ]) {
      await user.click(within(panel).getByRole("button", { name: button }));
      expect(window.location.pathname).toBe(path);
    }
  });

  it("counts a membership that has ended as expired", async () => {
    await mount(member({}, Date.now() - 1000), CURRENT_CONSENT);
    expect(screen.getByText("当前会员资格尚未开通或已到期，生成任务暂不可提交。")).toBeInTheDocument();
  });

  it("shows no panel when nothing stands in the way", async () => {
    await mount(member({}, Date.now() + 86_400_000), CURRENT_CONSENT);
    expect(screen.getByRole("heading", { name: "王老板，你好" })).toBeInTheDocument();
    expect(screen.queryByRole("region", { name: "需要处理的事项" })).toBeNull();
  });

  it("never counts a cost-billed member as expired", async () => {
    await mount(member({ billingBasis: "actual-model-cost-v1" }), CURRENT_CONSENT);
    expect(screen.queryByRole("region", { name: "需要处理的事项" })).toBeNull();
  });
});
