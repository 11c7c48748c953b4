import { create_test_shell } from "../shell/testing";
import { lessonToDraft } from "./lesson_draft";
import { lessonDraftKey, lessonDrafts } from "./lesson_draft_store";

describe("the shell's steps for lesson drafts", () => {
  const key = lessonDraftKey("t-account", "c1", 3);
  afterEach(() => lessonDrafts.forget("t-account"));

  function shell_with_draft(flush: () => Promise<unknown>) {
    // The shell runs the operation table, this area's steps among them.
    const shell = create_test_shell({ path: "/home" });
    lessonDrafts.keep(key, lessonToDraft(undefined));
    lessonDrafts.register(key, { flush, pending: () => true });
    return shell;
  }

  it("saves every kept draft before signing out and before an update", async () => {
    const flush = vi.fn(async () => 2);
    const shell = shell_with_draft(flush);
    await shell.runStep("before-sign-out");
    await shell.runStep("before-update");
    expect(flush).toHaveBeenCalledTimes(2);
  });

  it("stops signing out on a draft that cannot be saved and opens the learning page", async () => {
    const shell = shell_with_draft(async () => {
      throw new Error("草稿尚未保存：网络不可用");
    });
    await expect(shell.runStep("before-sign-out")).rejects.toThrow("网络不可用");
    expect(location.pathname).toBe("/learning");
  });

  it("asks before the page is left with unsaved writing of the signed-in account", () => {
    shell_with_draft(async () => 1);
    const event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});
