import { describe, expect, it, vi } from "vitest";
import { PIECE_DEADLINE_MS } from "../limits";
import type { DrawnBlock } from "./document_model";
import * as spans from "./draw_span";
import * as names from "./named_references";
import * as cutter from "./piece_cutter";
import { markdown_reader_host, type ReaderAhead, type ReaderReply, type ReaderRequest } from "./reader_host";
import { read_markdown_text, replace_markdown_reader, type MarkdownReading, type ReaderStarter } from "./reading";
import { with_reader_timers } from "./testing/reader_timers";
import { type IndexPlace } from "./testing/in_thread_reader";
import * as outlines from "./text_outline";
import * as scans from "./text_scan";
import * as whole from "./whole_reading";

// Figures for bench/RESULTS.md: READING_MISSES_SECTIONS=40,80,160 runs every pattern at those sizes
// and prints a row for each (bench/reader_misses/run.sh).
declare const process: { env: Record<string, string | undefined> };
const FIGURES = process.env.READING_MISSES_SECTIONS;
const SIZES = FIGURES ? FIGURES.split(",").map(Number) : [24];

const repeat = (count: number, make: (index: number) => string) => Array.from({ length: count }, (_, i) => make(i));

// A report of `sections` sections of a piece each, every one referencing a note and a link defined at
// its end: long enough for a first view.
const report = (sections: number) =>
  [
    ...repeat(sections, (i) => `## 第${i + 1}节\n\n${"正文。".repeat(700)}见注[^n${i}]与[说明][r${i}]。`),
    ...repeat(sections, (i) => `[r${i}]: https://example.com/${i}`),
    ...repeat(sections, (i) => `[^n${i}]: 注释${i}`),
  ].join("\n\n");

/** How often each read and each index item misses its deadline, and whether one opening in eight
 *  stalls. */
type Misses = { each: number; stalling_opens: boolean };

const PATTERNS: Array<[string, Misses]> = [
  ["no misses", { each: 0, stalling_opens: false }],
  ["every item missing once", { each: 1, stalling_opens: false }],
  ["every item missing twice", { each: 2, stalling_opens: false }],
  ["every item missing once, one opening in eight stalling", { each: 1, stalling_opens: true }],
];

// The walks of a text and readings of a span, each spied on with the characters it takes.
const { reference_names } = names;
const { read_preview } = whole;
const { markdown_piece_cut } = cutter;
const { scan_text } = scans;
const { outline_text } = outlines;
const { read_span } = spans;

// Counts the characters each walk of a text or reading of a span takes, in `seen`.
function count_characters(seen: { chars: number }): void {
  const counted =
    <A extends unknown[], R>(real: (...args: A) => R, size: (...args: A) => number) =>
    (...args: A): R => {
      seen.chars += size(...args);
      return real(...args);
    };
  const length = (text: string) => text.length;
  vi.spyOn(names, "reference_names").mockImplementation(counted(reference_names, length));
  vi.spyOn(whole, "read_preview").mockImplementation(counted(read_preview, length));
  vi.spyOn(cutter, "markdown_piece_cut").mockImplementation(counted(markdown_piece_cut, length));
  vi.spyOn(scans, "scan_text").mockImplementation(counted(scan_text, length));
  vi.spyOn(outlines, "outline_text").mockImplementation(counted(outline_text, length));
  vi.spyOn(spans, "read_span").mockImplementation(counted(read_span, (span) => span.to - span.from));
}

// A reader in the test's thread, as a busy machine's: every read and every index item takes
// `each` deadlines before one is met, and with `stalling_opens` every eighth opening takes forever. A
// request that misses is read all the same, and its answer, and what goes ahead of it, comes too late
// to be heard. Counts its starts.
function missing_reader(misses: Misses, seen: { starts: number }): ReaderStarter {
  const tries = new Map<string, number>();
  const misses_now = (item: string) => {
    const tried = (tries.get(item) ?? 0) + 1;
    tries.set(item, tried);
    return tried <= misses.each;
  };
  let opens = 0;
  return (answer, ready) => {
    seen.starts += 1;
    let heard = true;
    // Where the index is, as the answers heard left it.
    let at: IndexPlace = { phase: "definitions", next: 0 };
    const tell = (reply: ReaderReply | ReaderAhead) => {
      if (!heard) return;
      if (reply.kind === "index" || reply.kind === "indexed") at = reply.added.at;
      answer(reply);
    };
    const host = markdown_reader_host(tell);
    const late = (request: ReaderRequest) => {
      heard = false;
      host(request);
    };
    // An index step takes one piece or note after another, telling what it finished before each, as
    // the worker does, until one it misses on.
    const step = (request: Extract<ReaderRequest, { kind: "index" }>) => {
      const one = { ...request, pace: request.pace === "steps" ? "one" : request.pace } as const;
      for (;;) {
        if (request.pace !== "skip" && misses_now(`index ${at.phase} ${at.next}`)) return late(one);
        const reply = host(one);
        if (reply.kind !== "index" || request.pace !== "steps" || reply.added.at.phase === "done") return tell(reply);
        tell({ kind: "indexed", doc: request.doc, added: reply.added });
      }
    };
    ready();
    return {
      post: (request) => {
        if (request.kind === "open") {
          if (request.index) at = request.index.at;
          if (misses.stalling_opens && ++opens % 8 === 0) return late(request);
        }
        if (request.kind === "read" && misses_now(`read ${request.piece}`)) return late(request);
        if (request.kind === "index") step(request);
        else tell(host(request));
      },
      stop: () => {
        heard = false;
      },
    };
  };
}

// The text read a piece at a time for a view that wants every piece, until nothing is left to do: the
// characters processed, the readers started, each piece's last drawing and the chapters told.
async function read_through(text: string, misses: Misses) {
  const seen = { chars: 0, starts: 0 };
  count_characters(seen);
  replace_markdown_reader(missing_reader(misses, seen), PIECE_DEADLINE_MS, 0);
  const drawn = new Map<number, DrawnBlock[]>();
  const told: number[] = [];
  const reading: MarkdownReading = read_markdown_text(text, {
    read: () => {},
    cut: (cut) => queueMicrotask(() => reading.want(cut.pieces.slice(1).map((_, piece) => piece))),
    drawn: (piece, blocks) => drawn.set(piece, blocks),
    chapters: (chapters) => told.push(chapters.length),
  });
  reading.want_chapters();
  await Promise.resolve();
  await vi.runAllTimersAsync();
  reading.close();
  return { ...seen, drawn, told };
}

describe("a text read a piece at a time whose items miss their deadlines", () => {
  with_reader_timers();

  for (const sections of SIZES)
    it(`costs each miss its item alone, and reads the whole text as Markdown whatever misses (${sections} sections)`, async () => {
      const text = report(sections);
      let without = 0;
      for (const [name, misses] of PATTERNS) {
        const { chars, starts, drawn, told } = await read_through(text, misses);
        without ||= chars;
        if (FIGURES) console.log(`| ${sections} | ${name} | ${(chars / 1e6).toFixed(2)} M | ${starts} |`);
        // Missing once an item costs that item's work again, missing twice twice; nothing else.
        expect(chars, name).toBeLessThanOrEqual((1 + misses.each) * without);
        // Nothing given up: no piece drawn as plain text, the index built and its chapters told.
        expect(drawn.size).toBeGreaterThan(sections);
        const plain = [...drawn].filter(([, blocks]) => blocks.some((block) => "from" in block));
        expect(
          plain.map(([piece]) => piece),
          name,
        ).toEqual([]);
        expect(told.at(-1)).toBe(sections);
        expect(told.length, name).toBeGreaterThan(1);
      }
    });
});
