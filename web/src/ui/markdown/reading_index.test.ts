import type { Element, ElementContent } from "hast";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Chapter, Cut, DrawnBlock } from "./document_model";
import type { IndexJournal } from "./index_journal";
import { markdown_reader_host, type ReaderReply, type ReaderRequest } from "./reader_host";
import {
  read_markdown_text,
  replace_markdown_reader,
  type MarkdownReading,
  type ReaderStarter,
  type ReadingEvents,
} from "./reading";
import { summary_of } from "./testing/document_summary";
import { in_thread_reader } from "./testing/in_thread_reader";
import { drawn_units, read_whole_as_page } from "./testing/whole_markdown";
import { HANG_LIMIT_MS } from "../../../../tests/service/hang_limit.js";

// What a text's view hears, in order.
function listen() {
  const heard: Array<
    | { kind: "cut"; cut: Cut }
    | { kind: "drawn"; piece: number; blocks: DrawnBlock[] }
    | { kind: "chapters"; chapters: Chapter[] }
  > = [];
  const events: ReadingEvents = {
    read: () => {},
    cut: (cut) => heard.push({ kind: "cut", cut }),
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
// The same with its definition in a quote, which the quick outline of the text does not read.
const QUOTED_AT_END = DEFINED_AT_END.replace("[一]:", "> [一]:");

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
    read(QUOTED_AT_END, events).want([0]);
    const drawn = heard.filter((event) => event.kind === "drawn");
    expect(drawn.map((event) => event.piece)).toEqual([0, 0]);
    // Drawn through the outline, the piece does not know the definition; through the index, it does.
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
          answer(
            request.kind === "names"
              ? { kind: "names", doc: request.doc, names: ["copy"], beginning: false }
              : host(request),
          );
        },
        stop: () => {},
      };
    });
    read("&copy; &reg;", listen().events);
    expect(opens).toHaveLength(1);
    expect(opens[0].kind === "open" && Object.fromEntries(opens[0].names)).toEqual({ copy: "©" });
  });
});

// A report whose every section references a note and a link defined at its end, the notes referring
// to one another.
const REPORT =
  repeat(12, (i) => `## 第${i + 1}节\n\n${"正文。".repeat(300)}见[资料][r${i % 3}]与注[^n${i}]。`).join("\n\n") +
  "\n\n" +
  repeat(3, (i) => `[r${i}]: https://example.com/${i}`).join("\n") +
  "\n\n" +
  repeat(12, (i) => `[^n${i}]: 注释${i}${i % 4 === 0 ? `，另见[^n${(i + 1) % 12}]` : ""}`).join("\n\n");

// A reader answering in the test's thread, a piece or a note an index step, that never answers the
// requests `held` picks; `replies` hears its index replies, `asked` every request.
function one_step_reader(held: (request: ReaderRequest) => boolean, asked: ReaderRequest[], replies: IndexJournal[]) {
  const starter: ReaderStarter = (answer, ready) => {
    const host = markdown_reader_host(answer);
    ready();
    return {
      post: (request) => {
        asked.push(structuredClone(request));
        if (held(request)) return;
        const paced =
          request.kind === "index" && request.pace === "steps" ? { ...request, pace: "one" as const } : request;
        // Replies cross to the page as copies, as from a worker.
        const reply: ReaderReply = structuredClone(host(paced));
        if (reply.kind === "index") replies.push(structuredClone(reply.added));
        answer(reply);
      },
      stop: () => {},
    };
  };
  return starter;
}

describe("the index of a text read a piece at a time, on a busy machine", () => {
  const opened: MarkdownReading[] = [];
  afterEach(() => {
    opened.splice(0).forEach((reading) => reading.close());
    replace_markdown_reader(in_thread_reader());
  });

  // The text read for a view that wants every piece, until its last piece lists the notes.
  async function read_to_the_end(starter: ReaderStarter) {
    replace_markdown_reader(starter, 20, 0);
    const { heard, events } = listen();
    const reading = read_markdown_text(REPORT, {
      ...events,
      cut: (cut) => {
        events.cut(cut);
        // The view wants its pieces once it is drawn, after the cut comes.
        queueMicrotask(() => reading.want(cut.pieces.slice(1).map((_, piece) => piece)));
      },
    });
    opened.push(reading);
    reading.want_chapters();
    const cut = () => heard.find((event) => event.kind === "cut")!.cut;
    const last_drawings = () => {
      const drawings: DrawnBlock[][] = [];
      for (const event of heard) if (event.kind === "drawn") drawings[event.piece] = event.blocks;
      return drawings;
    };
    // The index is built once the chapters as drawn are told, after those of the opening; the pieces
    // drawn before it are drawn again at once.
    const told = () => heard.filter((event) => event.kind === "chapters").length;
    await vi.waitFor(() => expect(told()).toBe(2), { timeout: HANG_LIMIT_MS });
    return { heard, cut: cut(), units: drawn_units(REPORT, cut(), last_drawings()) };
  }

  it("goes on from the last step it finished after a step misses its deadline, and draws the whole text's document", async () => {
    const asked: ReaderRequest[] = [];
    const replies: IndexJournal[] = [];
    let steps = 0;
    // The fifth step never answers: its reader must be replaced.
    const { units, heard } = await read_to_the_end(
      one_step_reader((request) => request.kind === "index" && ++steps === 5, asked, replies),
    );
    const { broken, ...drawn } = summary_of(units);
    const { broken: _none, ...whole } = summary_of(read_whole_as_page(REPORT)!.units);
    expect(broken).toEqual([]);
    expect(drawn).toEqual(whole);
    expect(drawn.note_marks.length).toBeGreaterThan(0);
    expect(drawn.links).toContain("https://example.com/2");
    // The text was opened again with what the four steps found, and no step was taken twice.
    const opens = asked.filter((request) => request.kind === "open");
    expect(opens).toHaveLength(2);
    expect(opens[1].kind === "open" && opens[1].index?.at).toEqual(replies[3].at);
    const places = replies.map(({ at }) => `${at.phase} ${at.next}`);
    expect(new Set(places).size).toBe(places.length);
    const chapters = heard.filter((event) => event.kind === "chapters").at(-1);
    expect(chapters?.kind === "chapters" && chapters.chapters).toHaveLength(12);
  });

  it("passes over only the step that keeps missing its deadline", async () => {
    const asked: ReaderRequest[] = [];
    const replies: IndexJournal[] = [];
    // Every step that would draw the third piece never answers.
    const at_third = () => replies.at(-1)?.at.phase === "pieces" && replies.at(-1)?.at.next === 2;
    const { units, cut } = await read_to_the_end(
      one_step_reader((request) => request.kind === "index" && request.pace !== "skip" && at_third(), asked, replies),
    );
    expect(asked.filter((request) => request.kind === "index" && request.pace === "skip")).toHaveLength(1);
    // The piece passed over is drawn as the outline drew it, and the notes referenced only from it
    // stay listed: the document is the whole reading's.
    const referenced = (text: string) => new Set(Array.from(text.matchAll(/\[\^(n\d+)\](?!:)/g), (found) => found[1]));
    const around = referenced(REPORT.slice(0, cut.pieces[2]) + "\n\n" + REPORT.slice(cut.pieces[3]));
    const skipped = referenced(REPORT.slice(cut.pieces[2], cut.pieces[3]));
    expect([...skipped].filter((id) => !around.has(id))).not.toEqual([]);
    const { broken, ...drawn } = summary_of(units);
    const { broken: _none, ...whole } = summary_of(read_whole_as_page(REPORT)!.units);
    expect(broken).toEqual([]);
    expect(drawn).toEqual(whole);
  });

  it.each([
    ["finding its names", (request: ReaderRequest) => request.kind === "names"],
    ["opening it", (request: ReaderRequest) => request.kind === "open"],
  ])("lists its chapters and draws its pieces though %s missed its deadline once", async (_, picks) => {
    const asked: ReaderRequest[] = [];
    let missed = false;
    const held = (request: ReaderRequest) => picks(request) && !missed && (missed = true);
    const { heard } = await read_to_the_end(one_step_reader(held, asked, []));
    const chapters = heard.filter((event) => event.kind === "chapters");
    expect(chapters.map((event) => event.kind === "chapters" && event.chapters.length)).not.toContain(0);
    expect(chapters.at(-1)?.kind === "chapters" && chapters.at(-1)).toMatchObject({
      chapters: repeat(12, () => expect.anything()),
    });
    expect(asked.filter(picks)).toHaveLength(2);
  });
});
