import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { PlainTextRuns } from "../plain_text/PlainTextRuns";
import { copy } from "../testing/copy_event";

const LONG = Array.from({ length: 400 }, (_, i) => "  ".repeat(600) + `第${i}行`).join("\n");

// The first characters drawn in `box`.
const first_text = (box: Element) => document.createTreeWalker(box, NodeFilter.SHOW_TEXT).nextNode()!;

describe("select-all in a text drawn near the view", () => {
  // Where the member is when the keys are pressed: the selection's start and the focus.
  const PLACES = [
    ["a caret in the text", "text", null, true],
    ["a caret in the text, a field beside it focused", "text", "field", false],
    ["a caret outside the text", "label", null, false],
  ] as const;
  it.each(PLACES)("with %s", (_, caret, focus, takes) => {
    const { container } = render(
      <div>
        <span>标签</span>
        <input aria-label="字段" />
        <PlainTextRuns text={LONG} />
      </div>,
    );
    const text = first_text(container.querySelector("[data-run]")!);
    const at = caret === "text" ? text : container.querySelector("span")!.firstChild!;
    document.getSelection()!.setBaseAndExtent(at, 1, at, 1);
    if (focus === "field") container.querySelector("input")!.focus();
    const pressed = !fireEvent.keyDown(document.activeElement ?? document.body, { key: "a", ctrlKey: true });
    expect(pressed).toBe(takes);
    expect(copy()).toBe(takes ? LONG : null);
  });

  it("lets go of the whole text once the member selects again", () => {
    const { container } = render(<PlainTextRuns text={LONG} />);
    const text = first_text(container.querySelector("[data-run]")!);
    document.getSelection()!.setBaseAndExtent(text, 1, text, 1);
    fireEvent.keyDown(document.body, { key: "a", ctrlKey: true });
    document.getSelection()!.setBaseAndExtent(text, 2, text, 5);
    fireEvent(document, new Event("selectionchange"));
    expect(copy()).toBe(LONG.slice(2, 5));
  });
});
