import type { Element, ElementContent } from "hast";
import { afterEach, describe, expect, it } from "vitest";
import type { Chapter, DrawnBlock } from "./document_model";
import { markdown_reader_host, type ReaderRequest } from "./reader_host";
import { read_markdown_text, replace_markdown_reader, type MarkdownReading, type ReadingEvents } from "./reading";
import { in_thread_reader } from "./testing/in_thread_reader";

// What a text's view hears, in order.
function listen() {
  const heard: Array<
    { kind: "cut" } | { kind: "drawn"; piece: number; blocks: DrawnBlock[] } | { kind: "chapters"; chapters: Chapter[] }
  > = [];
  const events: ReadingEvents = {
    read: () => {},
    cut: () => heard.push({ kind: "cut" }),
    drawn: (piece, blocks) => heard.push({ kind: "drawn", piece, blocks }),
    chapters: (chapters) => heard.push({ kind: "chapters", chapters }),
  };
  return { heard, events };
}

const links = (blocks: readonly DrawnBlock[]) => {
  const found: string[] = [];
  const walk = (node: ElementContent) => {
    if (node.type !== "element") return;
    if (node.tagName === "a" && !node.properties.dataFootnoteRef) found.push(String(node.properties.href));
    (node as Element).children.forEach(walk);
  };
  for (const block of blocks) if ("html" in block) walk(block.html);
  return found;
};

const repeat = (count: number, make: (index: number) => string) => Array.from({ length: count }, (_, i) => make(i));

// A text of many pieces whose first paragraph uses a definition at its end.
const DEFINED_AT_END =
  "见[说明][一]。\n\n" +
  repeat(40, (i) => `## 第${i + 1}节\n\n${"正文。".repeat(200)}`).join("\n\n") +
  "\n\n[一]: https://example.com/1";

describe("a text read a piece at a time", () => {
  const opened: MarkdownReading[] = [];
  const read = (text: string, events: ReadingEvents) => {
    opened.push(read_markdown_text(text, events));
    return opened.at(-1)!;
  };
  afterEach(() => {
    opened.splice(0).forEach((reading) => reading.close());
    replace_markdown_reader(in_thread_reader());
  });

  it("draws a piece read before the index again once the index is built, in its place", () => {
    const asked: ReaderRequest[] = [];
    replace_markdown_reader(
      in_thread_reader((request) => asked.push(request)),
      undefined,
      0,
    );
    const { heard, events } = listen();
    read(DEFINED_AT_END, events).want([0]);
    const drawn = heard.filter((event) => event.kind === "drawn");
    expect(drawn.map((event) => event.piece)).toEqual([0, 0]);
    // Read alone, the piece does not know the definition; drawn through the index, it does.
    expect(links(drawn[0].blocks)).toEqual([]);
    expect(links(drawn[1].blocks)).toEqual(["https://example.com/1"]);
    // The first drawing stands until the second replaces it: the text was not cut again meanwhile.
    expect(heard.filter((event) => event.kind === "cut")).toHaveLength(1);
    // The index was built after the piece the view wanted was read.
    const kinds = asked.map((request) => request.kind);
    expect(kinds.indexOf("index")).toBeGreaterThan(kinds.indexOf("read"));
  });

  it("lists its chapters from the reply that opens it, before any piece is read", () => {
    const asked: ReaderRequest[] = [];
    replace_markdown_reader(
      in_thread_reader(
        (request) => asked.push(request),
        (request) => request.kind === "read" || request.kind === "index",
      ),
      60_000,
      0,
    );
    const { heard, events } = listen();
    read(DEFINED_AT_END, events).want_chapters();
    const chapters = heard.find((event) => event.kind === "chapters");
    expect(chapters?.kind === "chapters" && chapters.chapters.map((chapter) => chapter.label)).toEqual(
      repeat(40, (i) => `第${i + 1}节`),
    );
    expect(asked.map((request) => request.kind)).toEqual(["names", "open"]);
  });

  it("opens a text with the names the reader found in it, decoded by the page", () => {
    const opens: ReaderRequest[] = [];
    replace_markdown_reader((answer, ready) => {
      const host = markdown_reader_host(answer);
      ready();
      return {
        // The reader names only `copy`: the page decodes what the reader names, and nothing else.
        post: (request) => {
          if (request.kind === "open") opens.push(request);
          answer(request.kind === "names" ? { kind: "names", doc: request.doc, names: ["copy"] } : host(request));
        },
        stop: () => {},
      };
    });
    read("&copy; &reg;", listen().events);
    expect(opens).toHaveLength(1);
    expect(opens[0].kind === "open" && Object.fromEntries(opens[0].names)).toEqual({ copy: "©" });
  });
});
