import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ITEM_TRIES, PIECE_DEADLINE_MS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { PiecesReading } from "./pieces_reading";
import { markdown_reader_host, type ReaderRequest } from "./reader_host";
import { read_markdown_text, replace_markdown_reader, type ReaderStarter } from "./reading";
import { with_reader_timers } from "./testing/reader_timers";
import { in_thread_reader, type IndexPlace } from "./testing/in_thread_reader";

const TEXT = Array.from({ length: 12 }, (_, i) => `## 第${i + 1}节\n\n${"正文。".repeat(300)}见注[^n${i}]。`)
  .concat(Array.from({ length: 12 }, (_, i) => `[^n${i}]: 注释${i}`))
  .join("\n\n");
const TEN_MINUTES_MS = 10 * 60_000;

// A reader answering in the test's thread, a piece or a note an index step, that never answers the
// requests `held` picks; counts the readers started, and hears every request and where each index
// step left the index.
function stand_in(held: (request: ReaderRequest) => boolean) {
  const seen = { starts: 0, asked: [] as ReaderRequest[], places: [] as string[] };
  const starter: ReaderStarter = (answer, ready) => {
    seen.starts += 1;
    const host = markdown_reader_host(answer);
    ready();
    return {
      post: (request) => {
        seen.asked.push(request);
        if (held(request)) return;
        const reply = host(
          request.kind === "index" && request.pace === "steps" ? { ...request, pace: "one" } : request,
        );
        if (reply.kind === "index") seen.places.push(`${reply.added.at.phase} ${reply.added.at.next}`);
        answer(reply);
      },
      stop: () => {},
    };
  };
  return { seen, starter };
}

// The text read for a view that wants its first piece, or every piece; the drawings it is given, by
// piece, and the chapters it is told, in order.
function read_first_piece(every = false) {
  const drawn = new Map<number, DrawnBlock[]>();
  const told: number[] = [];
  const reading = read_markdown_text(TEXT, {
    read: () => {},
    cut: (cut) => queueMicrotask(() => reading.want(every ? cut.pieces.slice(1).map((_, piece) => piece) : [0])),
    drawn: (piece, blocks) => drawn.set(piece, blocks),
    chapters: (chapters) => told.push(chapters.length),
  });
  reading.want_chapters();
  return { reading, drawn, told };
}

const index_steps = (asked: readonly ReaderRequest[]) =>
  asked.flatMap((request) => (request.kind === "index" ? [request.pace] : []));

describe("background work on a text the reader fails on", () => {
  with_reader_timers();

  it("is answered at once by each failure, and leaves the reader idle on the one it started", async () => {
    vi.spyOn(PiecesReading.prototype, "read").mockImplementation(() => {
      throw new Error("cannot read");
    });
    vi.spyOn(PiecesReading.prototype, "index_step").mockImplementation(() => {
      throw new Error("cannot index");
    });
    const { seen, starter } = stand_in(() => false);
    replace_markdown_reader(starter, PIECE_DEADLINE_MS, 0);
    const { reading, drawn } = read_first_piece();
    await vi.waitFor(() => expect(drawn.has(0)).toBe(true));
    vi.advanceTimersByTime(TEN_MINUTES_MS);
    // The piece is drawn as its plain text; the index takes one piece, passes over it, then stops.
    expect(drawn.get(0)).toEqual([{ from: 0, to: expect.any(Number) }]);
    expect(index_steps(seen.asked)).toEqual(["steps", "one", "skip"]);
    expect(seen.starts).toBe(1);
    expect(vi.getTimerCount()).toBe(0);
    reading.close();
  });

  it("whose every index step misses its deadline gives up the index after one item's tries, and reads on", async () => {
    const { seen, starter } = stand_in((request) => request.kind === "index");
    replace_markdown_reader(starter, PIECE_DEADLINE_MS, 0);
    const { reading, drawn } = read_first_piece();
    await vi.waitFor(() => expect(drawn.has(0)).toBe(true));
    vi.advanceTimersByTime(TEN_MINUTES_MS);
    // The first piece or note's tries, then passing over it missed too: the index is given up.
    expect(index_steps(seen.asked)).toEqual(["steps", ...Array(ITEM_TRIES - 1).fill("one"), "skip"]);
    expect(seen.starts).toBe(ITEM_TRIES + 2);
    expect(vi.getTimerCount()).toBe(0);
    // The text is not given up: a piece wanted now is read, as Markdown through the outline.
    reading.want([1]);
    expect(drawn.get(1)?.some((block) => "html" in block)).toBe(true);
    expect(seen.asked.at(-1)).toMatchObject({ kind: "read", piece: 1 });
    reading.close();
  });

  it("counts the deadlines a step misses by the piece or note it begins with", async () => {
    // The first two steps at each of the index's first three places miss their deadlines.
    const tries = new Map<string, number>();
    const { seen, starter } = stand_in((request) => {
      if (request.kind !== "index") return false;
      const at = seen.places.at(-1) ?? "definitions 0";
      tries.set(at, (tries.get(at) ?? 0) + 1);
      return tries.size <= 3 && tries.get(at)! <= 2;
    });
    replace_markdown_reader(starter, PIECE_DEADLINE_MS, 0);
    const { reading, drawn } = read_first_piece();
    await vi.waitFor(() => expect(drawn.has(0)).toBe(true));
    vi.advanceTimersByTime(TEN_MINUTES_MS);
    expect(seen.starts).toBe(7);
    expect(seen.places.at(-1)).toBe("done 0");
    expect(index_steps(seen.asked)).not.toContain("skip");
    reading.close();
  });
});

// Where the index is, as one word.
const place_of = (at: IndexPlace) => `${at.phase} ${at.next}`;

describe("an index step that stops on a piece or note", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  });
  afterEach(() => {
    vi.useRealTimers();
    replace_markdown_reader(in_thread_reader());
  });

  // The text read for a view that wants every piece, by a reader whose index steps stop before the
  // pieces or notes `slow` picks; the readers started, the requests asked and what the view got.
  async function read_with(slow: (at: IndexPlace) => boolean) {
    let starts = 0;
    const asked: ReaderRequest[] = [];
    const reader = in_thread_reader((request) => asked.push(structuredClone(request)), undefined, slow);
    replace_markdown_reader(
      (answer, ready, failed) => {
        starts += 1;
        return reader(answer, ready, failed);
      },
      PIECE_DEADLINE_MS,
      0,
    );
    const read = read_first_piece(true);
    await vi.waitFor(() => expect(read.drawn.size).toBeGreaterThan(0));
    vi.advanceTimersByTime(TEN_MINUTES_MS);
    expect(vi.getTimerCount()).toBe(0);
    read.reading.close();
    return { ...read, asked, starts: () => starts };
  }

  // Every piece drawn as Markdown, and the chapters told again once the index is built, all of them.
  const drawn_whole = ({ drawn, told }: { drawn: Map<number, DrawnBlock[]>; told: number[] }) => {
    for (const [piece, blocks] of drawn)
      expect(
        blocks.some((block) => "html" in block),
        `piece ${piece}`,
      ).toBe(true);
    expect(told).toEqual([12, 12]);
  };

  it("reads the piece it stopped on alone, passes over it after that piece's tries, and builds the rest", async () => {
    const read = await read_with((at) => place_of(at) === "pieces 1");
    expect(index_steps(read.asked)).toEqual(["steps", ...Array(ITEM_TRIES - 1).fill("one"), "skip", "steps"]);
    expect(read.starts()).toBe(ITEM_TRIES + 1);
    // Each new reader went on from where the step stopped: the piece it was on.
    const opens = read.asked.flatMap((request) => (request.kind === "open" && request.index ? [request.index.at] : []));
    expect(opens.map(place_of)).toEqual(["definitions 0", ...Array(ITEM_TRIES).fill("pieces 1")]);
    drawn_whole(read);
  });

  it("gives up nothing for misses spread over the text, one on each piece or note", async () => {
    const missed = new Set<string>();
    const read = await read_with((at) => {
      const place = place_of(at);
      if (missed.has(place) || missed.size >= 20) return false;
      missed.add(place);
      return true;
    });
    expect(missed.size).toBe(20);
    expect(read.starts()).toBe(21);
    expect(index_steps(read.asked)).not.toContain("skip");
    drawn_whole(read);
  });
});
