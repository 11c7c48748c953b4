import { fireEvent, render, screen } from "@testing-library/react";
import { type AccountSnapshot, StepStopped } from "../shell";
import { create_test_shell, ShellTestProvider } from "../shell/testing";
import { BusinessProfileEditor } from "./BusinessProfileEditor";
import { UnsavedProfileEdits, unsavedProfileEdits } from "./unsaved_profile_edits";

const MEMBER: AccountSnapshot = {
  account: { id: "profile-member", username: "13800138002", name: "店", role: "member" },
  modules: [],
  profiles: [{ id: "p" }],
};
const SNAPSHOT = {
  profileId: "p",
  version: 3,
  ready: true,
  profile: { industry: "餐饮美食", targetAudience: "上班族", primaryServices: "火锅" },
  platforms: ["douyin"],
};

afterEach(() => unsavedProfileEdits.clear(MEMBER.account.id));

describe("the register of unsaved profile edits", () => {
  it("keeps an edit per account and profile until its values are back to the loaded ones", () => {
    const register = new UnsavedProfileEdits();
    const edit = (accountId: string, city: string) => ({
      accountId,
      profileId: "p",
      input: { city },
      baseline: { city: "成都" },
    });
    register.write(edit("a1", "重庆"));
    register.write(edit("a2", "上海"));
    expect(register.first("a1")?.input).toEqual({ city: "重庆" });
    register.write(edit("a1", "成都"));
    expect(register.first("a1")).toBeUndefined();
    register.clear("a2");
    expect(register.first("a2")).toBeUndefined();
  });
});

describe("signing out with unsaved profile edits", () => {
  it("stops on the profile being edited with the warning, and goes ahead once the edit is undone", async () => {
    const shell = create_test_shell({ account: MEMBER, path: "/home", records: { selectedProfile: "" } });
    const request = vi.fn();
    render(
      <ShellTestProvider shell={shell}>
        <BusinessProfileEditor
          snapshot={SNAPSHOT}
          nickname="店"
          request={request}
          onSaved={vi.fn()}
          onReload={vi.fn()}
        />
      </ShellTestProvider>,
    );
    await expect(shell.runStep("before-sign-out")).resolves.toBeUndefined();

    const audience = screen.getByDisplayValue("上班族");
    fireEvent.change(audience, { target: { value: "学生" } });
    await expect(shell.runStep("before-sign-out")).rejects.toBeInstanceOf(StepStopped);
    expect(location.pathname).toBe("/profiles");
    expect(shell.state.get().records.selectedProfile).toBe("p");
    expect(shell.state.get().notice).toEqual({
      text: "门店资料尚未保存，请保存或放弃本次修改后再退出。",
      kind: "warning",
    });
    const leaving = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(leaving);
    expect(leaving.defaultPrevented).toBe(true);

    fireEvent.change(audience, { target: { value: "上班族" } });
    await expect(shell.runStep("before-sign-out")).resolves.toBeUndefined();
    shell.end();
  });
});

describe("what the editor leaves in the register", () => {
  const request = vi.fn();
  const editor = (shell: ReturnType<typeof create_test_shell>, nickname: string) => (
    <ShellTestProvider shell={shell}>
      <BusinessProfileEditor
        snapshot={SNAPSHOT}
        nickname={nickname}
        request={request}
        onSaved={vi.fn()}
        onReload={vi.fn()}
      />
    </ShellTestProvider>
  );

  it.each([
    ["follows the account's new name when it holds no name of its own", null, "新名字", "resolves"],
    ["keeps its own name, still unsaved, when the account's changes", "自己的名字", "自己的名字", "rejects"],
  ] as const)("%s", async (_, typed, shown, signOut) => {
    const shell = create_test_shell({ account: MEMBER, path: "/profiles" });
    const { rerender } = render(editor(shell, "老名字"));
    const nickname = screen.getByRole("textbox", { name: /^昵称 \*/ });
    if (typed !== null) fireEvent.change(nickname, { target: { value: typed } });
    rerender(editor(shell, "新名字"));
    expect(nickname).toHaveValue(shown);
    if (signOut === "resolves") await expect(shell.runStep("before-sign-out")).resolves.toBeUndefined();
    else await expect(shell.runStep("before-sign-out")).rejects.toBeInstanceOf(StepStopped);
    shell.end();
  });

  it("is emptied when the edits are discarded, which it asks about first", async () => {
    const shell = create_test_shell({ account: MEMBER, path: "/profiles" });
    render(editor(shell, "店"));
    expect(screen.queryByRole("button", { name: "放弃本次修改" })).toBeNull();
    fireEvent.change(screen.getByDisplayValue("上班族"), { target: { value: "学生" } });
    fireEvent.click(screen.getByRole("checkbox", { name: "小红书" }));

    fireEvent.click(screen.getByRole("button", { name: "放弃本次修改" }));
    fireEvent.click(screen.getByRole("button", { name: "继续编辑" }));
    expect(screen.getByDisplayValue("学生")).toBeInTheDocument();
    await expect(shell.runStep("before-sign-out")).rejects.toBeInstanceOf(StepStopped);

    fireEvent.click(screen.getByRole("button", { name: "放弃本次修改" }));
    const question = screen.getByRole("group", { name: "放弃本次修改？" });
    expect(question).toHaveClass("profile-discard");
    expect(screen.getByRole("button", { name: "继续编辑" })).toHaveFocus();
    fireEvent.click(screen.getByRole("button", { name: "确认放弃" }));
    expect(screen.getByDisplayValue("上班族")).toBeInTheDocument();
    expect(screen.getByRole("checkbox", { name: "小红书" })).not.toBeChecked();
    expect(screen.queryByRole("button", { name: "放弃本次修改" })).toBeNull();
    await expect(shell.runStep("before-sign-out")).resolves.toBeUndefined();
    shell.end();
  });
});
