// The shell's steps as the areas register them through the operation table, and the page-leave
// guard of a shell.
import {
  drop_conversation_drafts,
  read_conversation_draft,
  write_conversation_draft,
} from "../conversation/conversation_storage";
import { newNoteEditorState } from "../learning/note_draft";
import { unsavedNotes } from "../learning/unsaved_note_store";
import { unsavedProfileEdits } from "../profile/unsaved_profile_edits";
import { lessonToDraft } from "../teaching/lesson_draft";
import { lessonDraftKey, lessonDrafts } from "../teaching/lesson_draft_store";
import { RequestError } from "../native/request_error";
import { StepStopped, type AccountSnapshot, type ShellSession, type ShellStep } from "../shell";
import { create_test_shell, type TestShellOptions } from "../shell/testing";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

const ACCOUNT = "steps-account";
const CONTENT_MEMBER: AccountSnapshot = {
  account: { id: ACCOUNT, username: "13800138001", name: "门店", role: "member" },
  modules: [],
  profiles: [],
  newTaskRoute: "prompt-r1",
};

const shells: ShellSession[] = [];
function shell(options: TestShellOptions = {}) {
  const made = create_test_shell({ account: CONTENT_MEMBER, path: "/home", ...options });
  shells.push(made);
  return made;
}

function keep_lesson_draft(flush: () => Promise<unknown>) {
  const key = lessonDraftKey(ACCOUNT, "c1", 3);
  lessonDrafts.keep(key, lessonToDraft(undefined));
  lessonDrafts.register(key, { flush, pending: () => true });
}

function keep_note() {
  unsavedNotes.write({ ...newNoteEditorState(ACCOUNT, "e1", "l1", null), content: "还没保存的笔记" });
}

function keep_profile_edit() {
  unsavedProfileEdits.write({
    accountId: ACCOUNT,
    profileId: "p1",
    input: { nickname: "新" },
    baseline: { nickname: "旧" },
  });
}

function leave_page(): boolean {
  const event = new Event("beforeunload", { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
}

afterEach(() => {
  for (const made of shells.splice(0)) made.end();
  lessonDrafts.forget(ACCOUNT);
  unsavedNotes.clear(ACCOUNT);
  unsavedProfileEdits.clear(ACCOUNT);
  drop_conversation_drafts(ACCOUNT);
});

describe("the order of the sign-out and update steps", () => {
  it.each<[ShellStep, string, string]>([
    ["before-sign-out", "首页或历史会话中有尚未发送的文字。", "logout"],
    ["before-update", "首页或历史会话中有尚未发送的文字，请先发送或自行保存后再更新。", "update"],
  ])(
    "%s asks about unsent conversation text in its own words before any draft is saved",
    async (step, message, action) => {
      const flush = vi.fn(async () => 2);
      keep_lesson_draft(flush);
      write_conversation_draft(ACCOUNT, undefined, "还没发出去的话");
      const session = shell();

      const kept = session.runStep(step);
      await vi.waitFor(() => expect(session.state.get().leaveQuestion).toMatchObject({ messages: [message], action }), {
        timeout: HANG_LIMIT_MS,
      });
      expect(flush).not.toHaveBeenCalled();
      session.state.get().leaveQuestion?.resolve(false);
      await expect(kept).rejects.toBeInstanceOf(StepStopped);
      expect(flush).not.toHaveBeenCalled();

      const confirmed = session.runStep(step);
      await vi.waitFor(() => expect(session.state.get().leaveQuestion).not.toBeNull(), { timeout: HANG_LIMIT_MS });
      session.state.get().leaveQuestion?.resolve(true);
      await confirmed;
      expect(flush).toHaveBeenCalledTimes(1);
    },
  );

  it.each<[ShellStep, string]>([
    ["before-sign-out", "学习笔记尚未保存，请保存或明确放弃本次填写后再退出。"],
    ["before-update", "学习笔记尚未保存，请保存或明确放弃本次填写后再更新。"],
  ])(
    "%s stops on an unsaved note, before any question or save, and opens it on the learning page",
    async (step, warning) => {
      const flush = vi.fn(async () => 2);
      keep_lesson_draft(flush);
      write_conversation_draft(ACCOUNT, undefined, "还没发出去的话");
      keep_note();
      keep_profile_edit();
      const session = shell();

      await expect(session.runStep(step)).rejects.toBeInstanceOf(StepStopped);
      expect(session.state.get().leaveQuestion).toBeNull();
      expect(flush).not.toHaveBeenCalled();
      expect(location.pathname).toBe("/learning");
      expect(session.state.get().notice).toEqual({ text: warning, kind: "warning" });
    },
  );

  it.each<[ShellStep, string]>([
    ["before-sign-out", "门店资料尚未保存，请保存或放弃本次修改后再退出。"],
    ["before-update", "门店资料尚未保存，请保存或放弃本次修改后再更新。"],
  ])("%s stops on an unsaved profile edit, before any save, and opens that profile", async (step, warning) => {
    const flush = vi.fn(async () => 2);
    keep_lesson_draft(flush);
    keep_profile_edit();
    const session = shell();

    await expect(session.runStep(step)).rejects.toBeInstanceOf(StepStopped);
    expect(flush).not.toHaveBeenCalled();
    expect(location.pathname).toBe("/profiles");
    expect(session.state.get().records.selectedProfile).toBe("p1");
    expect(session.state.get().notice).toEqual({ text: warning, kind: "warning" });
  });
});

describe("unsent conversation text at sign-out", () => {
  const TEXT = "还没发出去的话";
  const UNCONFIRMED = "已清除此设备的登录状态。网络未能确认服务端退出，请连接网络后重新登录。";

  /** Signs out, answering the question about unsent text with "leave". */
  async function sign_out_leaving_text(session: ShellSession) {
    const run = session.operations.sign_out();
    await vi.waitFor(() => expect(session.state.get().leaveQuestion).not.toBeNull(), { timeout: HANG_LIMIT_MS });
    session.state.get().leaveQuestion?.resolve(true);
    await run;
  }

  const refuse = (text: string) => async () => {
    throw new Error(text);
  };

  it.each([
    ["a lesson draft cannot be saved", refuse("课程草稿保存失败"), "课程草稿保存失败", "/learning"],
    ["its POST /logout fails", async () => 2, "退出暂未完成", "/home"],
  ])(
    "is kept when the member agreed to leave it but the sign-out failed because %s, also once the account goes",
    async (_, save_lesson, failure, path) => {
      keep_lesson_draft(save_lesson);
      write_conversation_draft(ACCOUNT, undefined, TEXT);
      const session = shell({
        request: async (called) => (called === "/logout" ? refuse("退出暂未完成")() : {}),
      });

      await sign_out_leaving_text(session);
      expect(session.state.get().pageError).toBe(failure);
      expect(location.pathname).toBe(path);
      expect(session.state.get().snapshot?.account.id).toBe(ACCOUNT);

      // The session ends later (expiry): the account goes, its text stays for its return.
      session.expire();
      expect(session.state.get().snapshot).toBeNull();
      expect(read_conversation_draft(ACCOUNT)).toBe(TEXT);
    },
  );

  it("goes with a sign-out the service could not confirm, whose session end came before its answer", async () => {
    write_conversation_draft(ACCOUNT, undefined, TEXT);
    // The native core forgets the login state before it asks; a /logout it cannot confirm ends the
    // session (the page hears the expiry first) and is answered 401 with its own words.
    const session: ShellSession = shell({
      request: async (called) => {
        if (called !== "/logout") return {};
        session.expire();
        throw new RequestError(UNCONFIRMED, { status: 401, retryable: false, outcomeUnknown: true });
      },
    });

    await sign_out_leaving_text(session);
    expect(session.state.get().snapshot).toBeNull();
    expect(location.pathname).toBe("/login");
    expect(session.state.get().notice).toEqual({ text: UNCONFIRMED, kind: "warning" });
    expect(read_conversation_draft(ACCOUNT)).toBe("");
  });

  it("goes once the sign-out went through", async () => {
    write_conversation_draft(ACCOUNT, undefined, TEXT);
    write_conversation_draft(ACCOUNT, "c1", "另一段");
    const session = shell({ request: async () => ({}) });

    await sign_out_leaving_text(session);
    expect(session.state.get().snapshot).toBeNull();
    expect(location.pathname).toBe("/login");
    expect(read_conversation_draft(ACCOUNT)).toBe("");
    expect(read_conversation_draft(ACCOUNT, "c1")).toBe("");
  });
});

describe("the page-leave guard", () => {
  it("asks while the shell holds unsaved work, and leaves nothing behind once the shell is removed", () => {
    // Unsent text outlives its shell (it is dropped only after a confirmed sign-out): a removed
    // shell must not ask about it for whoever uses the page next.
    write_conversation_draft(ACCOUNT, undefined, "还没发出去的话");
    const first = shell();
    const second = shell();
    expect(leave_page()).toBe(true);
    first.end();
    second.end();
    expect(leave_page()).toBe(false);
  });

  it("asks only while some work is unsaved", () => {
    shell();
    expect(leave_page()).toBe(false);
    keep_note();
    expect(leave_page()).toBe(true);
  });
});
