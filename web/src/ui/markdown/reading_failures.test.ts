import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MOST_REPLACEMENTS, PIECE_DEADLINE_MS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { PiecesReading } from "./pieces_reading";
import { markdown_reader_host, type ReaderRequest } from "./reader_host";
import { read_markdown_text, replace_markdown_reader, type ReaderStarter } from "./reading";
import { in_thread_reader } from "./testing/in_thread_reader";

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

// The text read for a view that wants its first piece; the drawings it is given, by piece.
function read_first_piece() {
  const drawn = new Map<number, DrawnBlock[]>();
  const reading = read_markdown_text(TEXT, {
    read: () => {},
    cut: () => queueMicrotask(() => reading.want([0])),
    drawn: (piece, blocks) => drawn.set(piece, blocks),
    chapters: () => {},
  });
  return { reading, drawn };
}

const index_steps = (asked: readonly ReaderRequest[]) =>
  asked.flatMap((request) => (request.kind === "index" ? [request.pace] : []));

describe("background work on a text the reader fails on", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    replace_markdown_reader(in_thread_reader());
  });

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

  it("whose every index step misses its deadline stays as drawn after a bounded number of readers", async () => {
    const { seen, starter } = stand_in((request) => request.kind === "index");
    replace_markdown_reader(starter, PIECE_DEADLINE_MS, 0);
    const { reading, drawn } = read_first_piece();
    await vi.waitFor(() => expect(drawn.has(0)).toBe(true));
    vi.advanceTimersByTime(TEN_MINUTES_MS);
    expect(seen.starts).toBe(MOST_REPLACEMENTS + 1);
    expect(vi.getTimerCount()).toBe(0);
    // What was drawn stays; a piece wanted now is drawn as its plain text, and nothing is asked.
    const asked = seen.asked.length;
    reading.want([1]);
    expect(drawn.get(1)).toHaveLength(1);
    expect(drawn.get(1)![0]).not.toHaveProperty("html");
    expect(seen.asked).toHaveLength(asked);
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
