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
