import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { copy } from "../testing/copy_event";
import { MarkdownView } from "./MarkdownView";

// A short text, drawn whole: a note defined in the middle of the text, listed after it.
const NOTED = [
  "第一段：门店客流[^甲]需要跟进。",
  "[^甲]: 注释写在中间，**重点**在此。",
  "第二段：**价格**与库存\\*核对\\*。",
  "第三段：每周复盘。",
].join("\n\n");

const view = (text: string) => <MarkdownView text={text} className="markdown" />;

async function drawn(text: string) {
  const shown = render(view(text));
  await waitFor(() => expect(shown.container.querySelector(".markdown:not([aria-busy])")).not.toBeNull());
  return shown;
}

// The point `into` the first drawn text of `container` that holds `drawn`, after `after` if given.
function point(container: HTMLElement, drawn: string, into: number, after?: Node) {
  const walker = document.createTreeWalker(container, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    const at = node.data.indexOf(drawn);
    const later = !after || after.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_FOLLOWING;
    if (at >= 0 && later) return { node, offset: at + into };
  }
  throw new Error(`"${drawn}" is drawn`);
}

function select(from: { node: Node; offset: number }, to: { node: Node; offset: number }) {
  act(() => {
    document.getSelection()!.setBaseAndExtent(from.node, from.offset, to.node, to.offset);
    fireEvent(document, new Event("selectionchange"));
  });
}

describe("a selection in a text drawn whole", () => {
  it("copies the text between its ends, as a text drawn near the view does", async () => {
    const { container } = await drawn(NOTED);
    select(point(container, "价格", 1), point(container, "核对", 1));
    expect(copy()).toBe(NOTED.slice(NOTED.indexOf("格"), NOTED.indexOf("核对") + 1));
    expect(copy()).toContain("**与库存\\*");
  });

  it("copies a selection from the body into the list of notes in the order drawn", async () => {
    const { container } = await drawn(NOTED);
    const listed = container.querySelector("[data-footnotes]")!;
    select(point(container, "价格", 0), point(container, "在中间", 3, listed));
    const body = NOTED.slice(NOTED.indexOf("价格"));
    expect(copy()).toBe(body + "\n" + "注释写在中间");
  });

  // Each poll, what its text draws that the last did not (or the last drew that it does not), and
  // what is selected after it.
  it.each([
    [
      "cuts the text after it: on its characters",
      (text: string) => text.slice(0, text.indexOf("第三段")),
      "-第三段",
      true,
    ],
    ["adds text before it: moved with its characters", (text: string) => "新的一段。\n\n" + text, "新的一段", true],
    [
      "replaces all of its characters: let go",
      (text: string) => text.replace("价格**与库存", "成本**与周转"),
      "成本",
      false,
    ],
  ])("through a poll that %s", async (_, poll, shows, kept) => {
    const { container, rerender } = await drawn(NOTED);
    select(point(container, "价格", 0), point(container, "与库存", 3));
    expect(document.getSelection()!.toString()).toBe("价格与库存");
    rerender(view(poll(NOTED)));
    const gone = shows.startsWith("-");
    await waitFor(() => expect(container.textContent!.includes(shows.replace("-", ""))).toBe(!gone));
    await waitFor(() => expect(document.getSelection()!.toString()).toBe(kept ? "价格与库存" : ""));
    expect(copy()).toBe(kept ? "价格**与库存" : null);
  });

  it("moves a selection in the list of notes through an append as one in the body", async () => {
    const { container, rerender } = await drawn(NOTED);
    const listed = container.querySelector("[data-footnotes]")!;
    select(point(container, "写在中间", 0, listed), point(container, "写在中间", 4, listed));
    rerender(view(NOTED + "\n\n第四段：新增。"));
    await waitFor(() => expect(container.textContent).toContain("新增"));
    await waitFor(() => expect(document.getSelection()!.toString()).toBe("写在中间"));
    expect(copy()).toBe("写在中间");
  });
});
