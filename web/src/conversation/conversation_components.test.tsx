import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { ConversationComposer } from "./ConversationComposer";
import { ConversationHome } from "./ConversationHome";
import { NeedsPanel } from "./NeedsPanel";
import { QuestionCard } from "./QuestionCard";

afterEach(() => localStorage.clear());

function Composer({ onSend, pending = false }: { onSend: () => void; pending?: boolean }) {
  const [value, setValue] = useState("");
  return (
    <ConversationComposer
      id="c"
      label="继续说明或修改"
      value={value}
      onChange={setValue}
      onSend={onSend}
      placeholder=""
      maxLength={100}
      pending={pending}
    />
  );
}

describe("ConversationComposer", () => {
  it("Enter sends a text; spaces only, Shift+Enter and a composing input method do not", async () => {
    const onSend = vi.fn();
    render(<Composer onSend={onSend} />);
    const box = screen.getByRole("textbox", { name: "继续说明或修改" });
    await userEvent.type(box, "   {Enter}");
    expect(screen.getByRole("button", { name: "发送需求" })).toBeDisabled();
    await userEvent.type(box, "做3条{Shift>}{Enter}{/Shift}");
    expect(onSend).not.toHaveBeenCalled();
    fireEvent.keyDown(box, { key: "Enter", keyCode: 229 });
    expect(onSend).not.toHaveBeenCalled();
    await userEvent.type(box, "{Enter}");
    expect(onSend).toHaveBeenCalledTimes(1);
  });

  it("while pending the button reads 正在处理 and is disabled", () => {
    render(<Composer onSend={() => undefined} pending />);
    expect(screen.getByRole("button", { name: "正在处理" })).toBeDisabled();
  });
});

describe("ConversationHome", () => {
  function Home({ accountId }: { accountId: string }) {
    const [draft, setDraft] = useState("原来的文字");
    return (
      <ConversationHome
        accountId={accountId}
        draft={draft}
        onDraftChange={setDraft}
        onSend={() => undefined}
        scopes={[{ key: "s:p", label: "演示门店 · 抖音" }]}
        selectedScope="s:p"
        onOpenHistory={() => undefined}
      />
    );
  }

  it("开始制作 stores the mark and puts the first example into the draft; another account keeps its own guide", async () => {
    const { rerender } = render(<Home accountId="a1" />);
    await userEvent.click(screen.getByRole("button", { name: "开始制作" }));
    expect(localStorage.getItem("selvane-first-guide:a1")).toBe("dismissed");
    expect(screen.getByRole("textbox", { name: "描述你的任务" })).toHaveValue("为我的门店做3条下周可拍的短视频选题");
    expect(screen.queryByRole("group", { name: "第一次制作引导" })).toBeNull();
    rerender(<Home accountId="a2" />);
    expect(screen.getByRole("group", { name: "第一次制作引导" })).toBeInTheDocument();
  });

  it("an example replaces the draft; one scope still shows its select; the open event of another account is ignored", async () => {
    localStorage.setItem("selvane-first-guide:a1", "dismissed");
    render(<Home accountId="a1" />);
    await userEvent.click(screen.getByRole("button", { name: /写一条短视频口播稿/ }));
    expect(screen.getByRole("textbox", { name: "描述你的任务" })).toHaveValue(
      "根据已确认的门店定位，写一条短视频口播稿",
    );
    expect(screen.getByRole("combobox", { name: "当前门店与账号" })).toHaveValue("s:p");
    fireEvent(window, new CustomEvent("selvane-open-first-guide", { detail: { accountId: "other" } }));
    expect(screen.queryByRole("group", { name: "第一次制作引导" })).toBeNull();
    fireEvent(window, new CustomEvent("selvane-open-first-guide", { detail: { accountId: "a1" } }));
    expect(screen.getByRole("group", { name: "第一次制作引导" })).toBeInTheDocument();
  });
});

describe("NeedsPanel", () => {
  const buttons = { onAi: vi.fn(), onCredentials: vi.fn(), onWallet: vi.fn(), onProfile: vi.fn() };

  it("shows every condition in order, and nothing when none holds", () => {
    const { container, rerender } = render(
      <NeedsPanel
        aiConsentCurrent={false}
        credentialSetup
        membershipExpired
        missingFields={["城市", "主营项目"]}
        notices={[{ id: "n1", title: "请核对资料" }]}
        {...buttons}
      />,
    );
    const lines = [...container.querySelectorAll(".r1-home-need")].map((line) => line.textContent);
    expect(lines).toEqual([
      "新 AI 任务需要先阅读并同意使用说明；已有成果仍可查看。查看 AI 使用说明",
      "请先设置登录密码，保护账号与已有记录。设置登录信息",
      "当前会员资格尚未开通或已到期，生成任务暂不可提交。查看会员与积分",
      "门店资料还需填写：城市、主营项目。填写门店资料",
      "需要处理请核对资料",
    ]);
    rerender(
      <NeedsPanel
        aiConsentCurrent
        credentialSetup={false}
        membershipExpired={false}
        missingFields={[]}
        notices={[]}
        {...buttons}
      />,
    );
    expect(container).toBeEmptyDOMElement();
  });
});

describe("QuestionCard", () => {
  const common = { matrixAccounts: [], costBilling: false, pending: false };

  it("a profile confirmation needs its box; 继续修改门店资料 hands over revise without it", async () => {
    const onAnswer = vi.fn(async () => undefined);
    render(
      <QuestionCard
        {...common}
        question={{ key: "profile_confirmation", label: "请核对门店资料", kind: "profile_confirmation" }}
        profileDraft={{ city: "成都" }}
        onAnswer={onAnswer}
      />,
    );
    const main = screen.getByRole("button", { name: "确认并保存门店资料" });
    expect(main).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "继续修改门店资料" }));
    expect(onAnswer).toHaveBeenLastCalledWith("revise");
    await userEvent.click(screen.getByRole("checkbox", { name: "我已逐项核对以上真实资料并同意保存" }));
    await userEvent.click(main);
    expect(onAnswer).toHaveBeenLastCalledWith(true);
  });

  it("a count outside its constraints is refused in the card and not handed over", async () => {
    const onAnswer = vi.fn(async () => undefined);
    render(
      <QuestionCard
        {...common}
        question={{ key: "count", label: "要几条？", kind: "number", constraints: { min: 1, max: 200, step: 1 } }}
        onAnswer={onAnswer}
      />,
    );
    const box = screen.getByRole("spinbutton");
    await userEvent.type(box, "201");
    await userEvent.click(screen.getByRole("button", { name: "发送回答" }));
    expect(screen.getByRole("alert")).toHaveTextContent("请填写有效的数量。");
    expect(screen.getByRole("alert")).toHaveFocus();
    expect(onAnswer).not.toHaveBeenCalled();
    await userEvent.clear(box);
    await userEvent.type(box, "3");
    await userEvent.click(screen.getByRole("button", { name: "发送回答" }));
    expect(onAnswer).toHaveBeenCalledWith(3);
  });

  it("a tool choice with nothing chosen asks for an answer", async () => {
    render(
      <QuestionCard
        {...common}
        question={{
          key: "tool",
          label: "选哪项？",
          kind: "tool_choice",
          options: [{ value: "M04-01", label: "智能选题库" }],
        }}
        onAnswer={vi.fn()}
      />,
    );
    await userEvent.click(screen.getByRole("button", { name: "确认这项任务" }));
    expect(screen.getByRole("alert")).toHaveTextContent("请先填写或选择本次回答。");
  });
});
