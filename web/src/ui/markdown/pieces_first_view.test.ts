import { afterEach, describe, expect, it } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { HANG_LIMIT_MS } from "../../../../tests/service/hang_limit.js";
import type { Cut, DrawnBlock } from "./document_model";
import { markdown_reader_host, type ReaderReply, type ReaderRequest } from "./reader_host";
import { read_markdown_text, replace_markdown_reader, type ReaderStarter, type ReadingEvents } from "./reading";
import { in_thread_reader } from "./testing/in_thread_reader";
import { useMarkdownText } from "./useMarkdownText";

// Many one-line paragraphs, long enough for a first view: cutting the text walks every line.
const TEXT = Array.from({ length: 8_000 }, (_, at) => `段${at}`).join("\n\n");

// Waits, as long as a test may, until the view has heard of a piece drawn.
const piece_drawn = (heard: Heard[]) =>
  waitFor(() => expect(heard.some((event) => event.kind === "drawn")).toBe(true), { timeout: HANG_LIMIT_MS });

// A reader that answers at once but for a text's opening, whose reply waits until `answer_held`.
function holding_openings() {
  const held: ReaderReply[] = [];
  let answer: (reply: ReaderReply) => void = () => {};
  const reader: ReaderStarter = (answer_page, ready) => {
    const host = markdown_reader_host(answer_page);
    answer = answer_page;
    ready();
    return {
      post: (request: ReaderRequest) => {
        const reply = host(request);
        if (request.kind === "open") held.push(reply);
        else answer_page(reply);
      },
      stop: () => {},
    };
  };
  return { reader, held, answer_held: () => held.splice(0).forEach((reply) => answer(reply)) };
}

// What the view hears of the text's reading, in order.
type Heard = { kind: "read"; cut: Cut; blocks: DrawnBlock[]; first: boolean } | { kind: "cut" } | { kind: "drawn" };

function listen(heard: Heard[]): ReadingEvents {
  return {
    read: (cut, blocks, first) => heard.push({ kind: "read", cut, blocks, first }),
    cut: () => heard.push({ kind: "cut" }),
    drawn: () => heard.push({ kind: "drawn" }),
    chapters: () => {},
  };
}

// The first paragraphs the blocks draw as Markdown.
const paragraphs = (blocks: DrawnBlock[]) =>
  blocks.flatMap((block) =>
    "html" in block && block.html.type === "element" && block.html.tagName === "p"
      ? block.html.children.map((child) => ("value" in child ? child.value : ""))
      : [],
  );

describe("the first view of a text read a piece at a time", () => {
  afterEach(() => replace_markdown_reader(in_thread_reader()));

  it("draws the text's beginning while its cut is still to come", async () => {
    const { reader, held, answer_held } = holding_openings();
    replace_markdown_reader(reader, 60_000, 0);
    const heard: Heard[] = [];
    const reading = read_markdown_text(TEXT, listen(heard));
    await waitFor(() => expect(held).toHaveLength(1), { timeout: HANG_LIMIT_MS });
    const [first] = heard;
    expect(heard).toHaveLength(1);
    expect(first).toMatchObject({ kind: "read", first: true });
    if (first.kind !== "read") return;
    // Its beginning read as Markdown, the rest held as the plain text it is, to the text's end.
    expect(paragraphs(first.blocks).slice(0, 3)).toEqual(["段0", "段1", "段2"]);
    expect(first.blocks.at(-1)).toMatchObject({ to: TEXT.length });
    expect(first.cut.units.at(-1)).toBe(TEXT.length);
    answer_held();
    reading.want([0]);
    await piece_drawn(heard);
    reading.close();
    expect(heard.map((event) => event.kind).slice(0, 3)).toEqual(["read", "cut", "drawn"]);
  });

  it("is not drawn over the text's pieces when the text is opened again on a new reader", async () => {
    const asked: ReaderRequest[] = [];
    let missed = false;
    const reader = in_thread_reader(
      (request) => asked.push(request),
      // The first reading of a piece misses its deadline: the text is opened again on a new reader.
      (request) => request.kind === "read" && !missed && (missed = true),
    );
    replace_markdown_reader(reader, 20, 0);
    const heard: Heard[] = [];
    const reading = read_markdown_text(TEXT, listen(heard));
    reading.want([0]);
    await piece_drawn(heard);
    reading.close();
    expect(asked.filter((request) => request.kind === "open")).toHaveLength(2);
    // The first view was heard once: the second opening's is not drawn over the pieces.
    expect(heard.map((event) => event.kind).slice(0, 3)).toEqual(["read", "cut", "drawn"]);
  });

  it("of a changed text is not taken over the drawing of the text before it", async () => {
    const { reader, held, answer_held } = holding_openings();
    replace_markdown_reader(reader, 60_000, 0);
    const changed = TEXT + "\n\n末段";
    // Each render's text, and whether it was a first view.
    const renders: Array<[string, boolean]> = [];
    const { result, rerender } = renderHook(
      ({ text }) => {
        const read = useMarkdownText(text);
        renders.push([read.text, read.first]);
        return read;
      },
      { initialProps: { text: TEXT } },
    );
    // The first text's first view is taken while its cut is held back.
    await waitFor(() => expect(result.current).toMatchObject({ text: TEXT, first: true }), { timeout: HANG_LIMIT_MS });
    // The held reply updates the view as it comes.
    act(answer_held);
    await waitFor(() => expect(result.current.first).toBe(false), { timeout: HANG_LIMIT_MS });
    rerender({ text: changed });
    await waitFor(() => expect(held).toHaveLength(1), { timeout: HANG_LIMIT_MS });
    act(answer_held);
    await waitFor(() => expect(result.current).toMatchObject({ text: changed, first: false }), {
      timeout: HANG_LIMIT_MS,
    });
    expect(renders.filter(([text, first]) => text === changed && first)).toEqual([]);
  });
});
