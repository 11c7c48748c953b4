import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { BLANK_SHOWN } from "../limits";
import { PlainTextRuns } from "./PlainTextRuns";
import { copy } from "../testing/copy_event";

const DEEP = Array.from({ length: 400 }, (_, i) => "  ".repeat(600) + `第${i}行`).join("\r\n");

const text_nodes = (element: Node) => {
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const nodes: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node as Text);
  return nodes;
};

describe("PlainTextRuns", () => {
  it.each([
    ["a line", "今天教你挑花。"],
    ["lines with CRLF and blank lines", "甲\r\n\r\n乙\n\n丙"],
    ["a wide blank in a short text", "甲" + "\t".repeat(BLANK_SHOWN * 3) + "乙"],
  ])("holds %s exactly, every character in the page", (_, text) => {
    const { container } = render(<PlainTextRuns text={text} />);
    expect(container.firstElementChild!.textContent).toBe(text);
  });

  it("shows a wide blank's first characters and holds the rest unlaid out", () => {
    const { container } = render(<PlainTextRuns text={" ".repeat(1_000) + "乙"} />);
    const [shown, held] = text_nodes(container);
    expect(shown.data).toBe(" ".repeat(BLANK_SHOWN));
    expect(shown.parentElement).toHaveClass("cv-plain-blank");
    expect(held.parentElement).toHaveClass("cv-plain-unlaid");
    expect(held.data.length).toBe(1_000 - BLANK_SHOWN);
  });

  it("draws a long text's first runs only, from its beginning", () => {
    const { container } = render(<PlainTextRuns text={DEEP} />);
    const drawn = container.firstElementChild!.textContent!;
    expect(DEEP.startsWith(drawn)).toBe(true);
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.length).toBeLessThan(DEEP.length / 10);
  });

  it("copies a selection across drawn runs as the text's own characters, wide blanks whole", () => {
    const { container } = render(<PlainTextRuns text={DEEP} />);
    const box = container.firstElementChild!;
    const nodes = text_nodes(box);
    const last = nodes.at(-1)!;
    document.getSelection()!.setBaseAndExtent(nodes[0], 3, last, 5);
    const end = box.textContent!.length - last.data.length + 5;
    expect(copy()).toBe(DEEP.slice(3, end));
  });

  it("copies a selection to the text's end whole, the runs not drawn included", () => {
    const { container } = render(<PlainTextRuns text={DEEP} />);
    const box = container.firstElementChild!;
    document.getSelection()!.setBaseAndExtent(text_nodes(box)[0], 3, box, box.childNodes.length);
    expect(copy()).toBe(DEEP.slice(3));
  });

  it("copies a selection that reaches beyond the text as the page's part, then the text's", () => {
    const { container } = render(
      <div>
        <span>你</span>
        <PlainTextRuns text={DEEP} />
      </div>,
    );
    const label = container.querySelector("span")!.firstChild!;
    const last = text_nodes(container).at(-1)!;
    document.getSelection()!.setBaseAndExtent(label, 0, last, 1);
    expect(copy()).toBe("你\n" + DEEP.slice(0, DEEP.lastIndexOf(last.data) + 1));
  });
});
