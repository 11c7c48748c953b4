import { act, fireEvent, render } from "@testing-library/react";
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

describe("a selection held through a change of its text", () => {
  const LINES = Array.from({ length: 600 }, (_, i) => `第${i}行：门店客流与复购`).join("\n");
  // Selects characters `from` to `to` of the text drawn in `container`, as the member would.
  const select = (container: HTMLElement, text: string, from: number, to: number) => {
    const [start, end] = [from, to].map((at) => {
      const walker = document.createTreeWalker(container, NodeFilter.SHOW_TEXT);
      let left = at;
      for (let node = walker.nextNode() as Text; ; node = walker.nextNode() as Text) {
        if (left < node.length) return { node, offset: left };
        left -= node.length;
      }
    });
    document.getSelection()!.setBaseAndExtent(start.node, start.offset, end.node, end.offset);
    fireEvent(document, new Event("selectionchange"));
    expect(document.getSelection()!.toString()).toBe(text.slice(from, to));
  };
  const FROM = LINES.indexOf("第30行");
  const TO = LINES.indexOf("第90行");

  // Each change, and how far it moves the selection's start and its end.
  const FIFTY = LINES.indexOf("第50行");
  const FIFTH = LINES.indexOf("第5行");
  it.each([
    ["text added after it: where it was", LINES + "\n第600行：新增", 0, 0],
    ["text added before it: moved with its characters", "新的一章\n" + LINES, 5, 5],
    ["text taken out before it: moved with its characters", LINES.slice(FIFTH), -FIFTH, -FIFTH],
    ["text changed inside it: its ends at their characters", LINES.replace("第50行：", "第50行（改）："), 0, 3],
  ] as const)("keeps it with %s", (_, next, start, end) => {
    const { container, rerender } = render(<PlainTextRuns text={LINES} />);
    select(container, LINES, FROM, TO);
    act(() => rerender(<PlainTextRuns text={next} />));
    const selected = next.slice(FROM + start, TO + end);
    expect(selected.startsWith("第30行") && next.startsWith("第90行", TO + end)).toBe(true);
    expect(document.getSelection()!.toString()).toBe(selected);
    expect(copy()).toBe(selected);
  });

  it("lets it go when the text changes where an end is, never taking other characters", () => {
    const { container, rerender } = render(<PlainTextRuns text={LINES} />);
    select(container, LINES, FROM, FIFTY + 2);
    act(() => rerender(<PlainTextRuns text={LINES.replace("第50行", "第五十行")} />));
    expect(document.getSelection()!.toString()).toBe("");
    expect(copy()).toBeNull();
  });

  it("copies what is selected after select-all once the member changes the selection", () => {
    const { container } = render(<PlainTextRuns text={LINES} />);
    select(container, LINES, FROM, FROM + 1);
    fireEvent.keyDown(document.body, { key: "a", ctrlKey: true });
    fireEvent(document, new Event("selectionchange"));
    expect(copy()).toBe(LINES);
    // Shift+ArrowUp from the end: the selection's focus moves into the text, its anchor stays.
    const last = first_text(container.querySelector("[data-run]")!) as Text;
    document.getSelection()!.extend(last, 5);
    fireEvent(document, new Event("selectionchange"));
    expect(copy()).toBe(LINES.slice(0, 5));
  });
});
