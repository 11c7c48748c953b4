import { act, fireEvent, render, screen } from "@testing-library/react";
import { create_test_shell, ShellTestProvider } from "../testing/ShellTestProvider";
import { StepStopped, useAccount, useAccountReset, useAccountScopedState, useShellStep } from ".";

const accountB = { account: { id: "b", username: "2", name: "乙", role: "teacher" }, modules: [], profiles: [] };

function Draft() {
  const [text, setText] = useAccountScopedState("test.draft", "");
  return <input aria-label="草稿" value={text} onChange={(event) => setText(event.target.value)} />;
}

describe("shell store hooks", () => {
  it("per-account state survives a remount and starts over for another account", async () => {
    const resets: string[] = [];
    function Resets() {
      useAccountReset((previous) => resets.push(previous));
      return null;
    }
    const shell = create_test_shell({ request: async () => accountB });
    const view = render(
      <ShellTestProvider shell={shell}>
        <Draft />
        <Resets />
      </ShellTestProvider>,
    );
    fireEvent.change(screen.getByLabelText("草稿"), { target: { value: "未发送的文字" } });
    view.rerender(<ShellTestProvider shell={shell}>{null}</ShellTestProvider>);
    view.rerender(
      <ShellTestProvider shell={shell}>
        <Draft />
        <Resets />
      </ShellTestProvider>,
    );
    expect(screen.getByLabelText("草稿")).toHaveValue("未发送的文字");

    await act(async () => {
      shell.forgetAccount(false);
      await shell.reloadAccount();
    });
    expect(screen.getByLabelText("草稿")).toHaveValue("");
    expect(resets).toEqual(["t-account"]);
  });

  it.each([
    ["a step that stopped itself", () => Promise.reject(new StepStopped()), ""],
    ["a step that failed", () => Promise.reject(new Error("草稿暂未保存")), "草稿暂未保存"],
  ])("%s keeps the account signed in", async (_, step, pageError) => {
    const sent: string[] = [];
    function Flush() {
      useShellStep("before-sign-out", step);
      return <p>{useAccount().account.name}</p>;
    }
    const shell = create_test_shell({ request: async (path) => void sent.push(path) });
    render(
      <ShellTestProvider shell={shell}>
        <Flush />
      </ShellTestProvider>,
    );
    await act(() => shell.operations.sign_out());
    expect(sent).not.toContain("/logout");
    expect(shell.state.get().snapshot).not.toBeNull();
    expect(shell.state.get().pageError).toBe(pageError);
    expect(shell.state.get().busy).toBe(false);
  });
});
