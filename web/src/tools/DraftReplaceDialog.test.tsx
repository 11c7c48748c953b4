import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { DraftReplaceDialog } from "./DraftReplaceDialog";
import type { ReplaceQuestion } from "./tool_session";

const QUESTION: ReplaceQuestion = {
  accountId: "m1",
  target: {
    id: "P09",
    name: "分镜拍摄方案",
    fields: [
      { name: "script", label: "口播稿", type: "textarea" },
      { name: "length", label: "视频时长", type: "text" },
      { name: "platform", label: "发布平台", type: "select", options: ["抖音"] },
    ],
  },
  prefill: { script: "先看花茎" },
  source: { id: "t-s" },
  existing: { input: { length: "   ", script: "我自己写的稿子", platform: "抖音" }, sourceId: null, version: 3 },
};

// jsdom has dialogs without their modal state: opening one only marks it open.
beforeAll(() => {
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.open = true;
  };
});

function show() {
  const answers = { onCancel: vi.fn(), onConfirm: vi.fn() };
  render(<DraftReplaceDialog value={QUESTION} {...answers} />);
  return answers;
}

describe("the draft-replacement question", () => {
  it("names the tool, keeps the draft by default and lists only its filled fields, in form order", () => {
    const answers = show();
    const dialog = screen.getByRole("dialog", { name: "分镜拍摄方案已有草稿" });
    expect(within(dialog).getByRole("button", { name: "保留已有草稿" })).toHaveFocus();
    expect(dialog).toHaveTextContent(
      "这里已有填写内容。带入新成果会替换这份草稿，包括原来补充的选项；已生成的成果不会删除。",
    );
    expect(dialog).toHaveTextContent("选择“保留已有草稿”会取消本次带入，留在当前成果页。");
    const listed = within(dialog.querySelector("details")!).getAllByRole("term");
    expect(listed.map((term) => term.textContent)).toEqual(["口播稿", "发布平台"]);
    expect(answers.onCancel).not.toHaveBeenCalled();
  });

  it.each([
    ["保留已有草稿", "onCancel"],
    ["确认替换并进入工具", "onConfirm"],
  ] as const)("%s answers %s", async (name, answer) => {
    const answers = show();
    await userEvent.click(screen.getByRole("button", { name }));
    expect(answers[answer]).toHaveBeenCalledTimes(1);
  });

  it("counts Escape as keeping the draft", () => {
    const answers = show();
    screen.getByRole("dialog").dispatchEvent(new Event("cancel", { cancelable: true }));
    expect(answers.onCancel).toHaveBeenCalledTimes(1);
    expect(answers.onConfirm).not.toHaveBeenCalled();
  });
});
