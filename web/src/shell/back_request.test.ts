import { afterEach, describe, expect, it } from "vitest";
import { classify_back_request } from "./back_request";

function element(html: string): HTMLElement {
  document.body.innerHTML = html;
  const found = document.body.firstElementChild as HTMLElement;
  found.focus();
  return found;
}

afterEach(() => {
  document.body.innerHTML = "";
});

describe("classify_back_request", () => {
  it.each([
    ["<textarea></textarea>", "dismiss-editor"],
    ["<input>", "dismiss-editor"],
    ['<input type="SEARCH">', "dismiss-editor"],
    ['<div contenteditable="true" tabindex="0"></div>', "dismiss-editor"],
    ['<input type="checkbox">', "navigate"],
    ['<input type="Submit">', "navigate"],
    ["<button>x</button>", "navigate"],
  ])("with %s focused gives %s and blurs an editor", (html, decision) => {
    const focused = element(html);
    const event = new Event("selvane-back", { cancelable: true });
    expect(classify_back_request(event, focused, false, true)).toBe(decision);
    expect(event.defaultPrevented).toBe(true);
    if (decision === "dismiss-editor") expect(document.activeElement).not.toBe(focused);
  });

  it.each([
    [true, true, "close-dialog", true],
    [true, false, "close-dialog", true],
    [false, true, "navigate", true],
    [false, false, "ignore", false],
  ])("with dialog %s and navigation %s gives %s", (dialog, may_navigate, decision, cancelled) => {
    const event = new Event("selvane-back", { cancelable: true });
    expect(classify_back_request(event, document.body, dialog, may_navigate)).toBe(decision);
    expect(event.defaultPrevented).toBe(cancelled);
  });
});
