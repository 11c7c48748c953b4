import { describe, expect, it, vi } from "vitest";
import { PIECE_DEADLINE_MS } from "../limits";
import type { DrawnBlock } from "./document_model";
import * as cutter from "./piece_cutter";
import type { ReaderRequest } from "./reader_host";
import { read_markdown_text, replace_markdown_reader } from "./reading";
import { with_reader_timers } from "./testing/reader_timers";
import { in_thread_reader } from "./testing/in_thread_reader";

// A report of `sections` sections of a piece each.
const report = (sections: number, title: string) =>
  Array.from({ length: sections }, (_, i) => `## ${title}${i + 1}\n\n${"正文。".repeat(700)}`).join("\n\n");

// The text read for a view that wants its first piece, and what it drew.
function view(text: string) {
  const drawn = new Map<number, DrawnBlock[]>();
  const reading = read_markdown_text(text, {
    read: () => {},
    cut: () => queueMicrotask(() => reading.want([0])),
    drawn: (piece, blocks) => drawn.set(piece, blocks),
    chapters: () => {},
  });
  return { reading, drawn };
}

// The page's work waiting on no timer is done.
const settled = () => new Promise<void>((done) => queueMicrotask(done));

describe("a text closed while the reader is on it", () => {
  with_reader_timers();

  it("ends the request at once: the text after it waits for nothing, the others go on uncut", async () => {
    const [other, old, next] = [report(6, "其他"), report(6, "旧"), report(6, "新")];
    // The old text's index step never ends, as a reader stuck on a step.
    const texts = new Map<number, string>();
    const asked: ReaderRequest[] = [];
    let starts = 0;
    const reader = in_thread_reader(
      (request) => {
        asked.push(request);
        if (request.kind === "names") texts.set(request.doc, request.text);
      },
      (request) => request.kind === "index" && texts.get(request.doc) === old,
    );
    replace_markdown_reader(
      (answer, ready, failed) => {
        starts += 1;
        return reader(answer, ready, failed);
      },
      PIECE_DEADLINE_MS,
      0,
    );
    const cuts = vi.spyOn(cutter, "markdown_piece_cut");
    const others = view(other);
    await settled();
    const olds = view(old);
    await settled();
    expect(olds.drawn.has(0)).toBe(true);
    expect(asked.at(-1)).toMatchObject({ kind: "index" });
    expect(texts.get(asked.at(-1)!.doc)).toBe(old);

    olds.reading.close();
    const nexts = view(next);
    await settled();
    // Drawn with no deadline met: the reader on the old text was replaced.
    expect(nexts.drawn.get(0)?.some((block) => "html" in block)).toBe(true);
    expect(starts).toBe(2);
    // The text open throughout is read on the new reader from the cut made of it once.
    others.reading.want([1]);
    expect(others.drawn.get(1)?.some((block) => "html" in block)).toBe(true);
    expect(cuts.mock.calls.filter(([text]) => text === other)).toHaveLength(1);
    others.reading.close();
    nexts.reading.close();
  });
});
