import { afterEach, describe, expect, it } from "vitest";
import { remember_workflow_return, workflow_return_conversation } from "./workflow_return_conversation";

afterEach(() => sessionStorage.clear());

describe("workflow_return_conversation", () => {
  it.each([
    ["/prompt-r1/workflows/w1", "c7"],
    ["/prompt-r1/workflows/w1/steps", "c7"],
    ["/prompt-r1/workflows/w2", undefined],
    ["/prompt-r1/workflows/", undefined],
    ["/prompt-r1/tool/w1", undefined],
  ])("%s returns to %s", (path, conversation) => {
    sessionStorage.setItem("selvane-conversation-workflow:w1", "c7");
    expect(workflow_return_conversation(path)).toBe(conversation);
  });

  it("finds the conversation a thread remembered when it opened the workflow", () => {
    remember_workflow_return("w3", "c9");
    expect(workflow_return_conversation("/prompt-r1/workflows/w3")).toBe("c9");
  });

  it("gives none when the storage cannot be read", () => {
    const original = Storage.prototype.getItem;
    Storage.prototype.getItem = () => {
      throw new DOMException("denied", "SecurityError");
    };
    try {
      expect(workflow_return_conversation("/prompt-r1/workflows/w1")).toBeUndefined();
    } finally {
      Storage.prototype.getItem = original;
    }
  });
});
