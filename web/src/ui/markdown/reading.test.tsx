import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { HANG_LIMIT_MS } from "../../../../tests/service/hang_limit.js";
import { MOST_LATE_DOUBLINGS, PIECE_TRIES, START_DEADLINE_MS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { markdown_reader_host, type ReaderRequest } from "./reader_host";
import { read_markdown_text, replace_markdown_reader, type MarkdownReading, type ReaderStarter } from "./reading";
import { SafeMarkdown } from "./SafeMarkdown";
import { in_thread_reader } from "./testing/in_thread_reader";

// Three pieces, each ending in emphasis, which shows whether it was read as Markdown.
const PIECES = [
  "## 甲\n\n" + "甲文。".repeat(700) + "**甲末**",
  "乙文。".repeat(700) + "**乙末**",
  "丙文。".repeat(700) + "**丙末**",
];
const TEXT = PIECES.join("\n\n");

const drawn = async () => {
  const body = render(<SafeMarkdown text={TEXT} className="markdown" />).container.firstElementChild as HTMLElement;
  await waitFor(() => expect(body).not.toHaveAttribute("aria-busy"));
  return body;
};

describe("reading away from the page", () => {
  afterEach(() => {
    vi.useRealTimers();
    replace_markdown_reader(in_thread_reader());
  });

  it("draws a piece whose reading misses the longest deadline as its plain text, and reads the rest with a new reader", async () => {
    const asked: ReaderRequest[] = [];
    let started = 0;
    const reader = in_thread_reader(
      (request) => asked.push(request),
      // The reader never finishes the second piece.
      (request) => request.kind === "read" && request.piece === 1,
    );
    replace_markdown_reader(
      (answer, ready, failed) => {
        started += 1;
        return reader(answer, ready, failed);
      },
      20,
      0,
    );
    const body = await drawn();
    expect(screen.getByRole("heading", { name: "甲" })).toBeInTheDocument();
    // The piece was asked again of a new reader, with twice the deadline each time, until it missed
    // the longest: each stopped reader was replaced, and the text opened again on the new one.
    const last_reader = MOST_LATE_DOUBLINGS + 2;
    await waitFor(() => expect(started).toBe(last_reader));
    expect(asked.filter((request) => request.kind === "read" && request.piece === 1)).toHaveLength(last_reader - 1);
    expect(asked.filter((request) => request.kind === "open")).toHaveLength(last_reader);
    expect(Array.from(body.querySelectorAll("strong"), (strong) => strong.textContent)).toEqual(["甲末", "丙末"]);
    expect(body.textContent).toContain(PIECES[1]);
  });

  it("draws a piece plain once its reading missed twice, and as Markdown once a later reading comes", async () => {
    let tries = 0;
    const busy = (request: ReaderRequest) => request.kind === "read" && request.piece === 1 && ++tries <= PIECE_TRIES;
    replace_markdown_reader(in_thread_reader(undefined, busy), 20, 0);
    // The drawings of the second piece, in the order they come, up to the first read as Markdown.
    const second: string[] = [];
    let reading: MarkdownReading | undefined;
    await new Promise<void>((done) => {
      reading = read_markdown_text(TEXT, {
        read: () => {},
        cut: (cut) => queueMicrotask(() => reading?.want(cut.pieces.slice(1).map((_, piece) => piece))),
        drawn: (piece, blocks) => {
          if (piece !== 1 || second.at(-1) === "Markdown") return;
          second.push("html" in blocks[0] ? "Markdown" : "plain");
          if ("html" in blocks[0]) done();
        },
        chapters: () => {},
      });
    });
    reading?.close();
    expect(second).toEqual(["plain", "Markdown"]);
  });

  it("draws a text plain while the reader is slow to start, and as Markdown once it is ready", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let ready = () => {};
    const reader = in_thread_reader();
    replace_markdown_reader((answer, on_ready, failed) => {
      ready = on_ready;
      return reader(answer, () => {}, failed);
    });
    // How the text's beginning is drawn, in the order its drawings come: a piece at a time while it is
    // plain, then read whole.
    const first: string[] = [];
    const drawn_as = (blocks: DrawnBlock[]) => first.push("html" in blocks[0] ? "Markdown" : "plain");
    const reading = read_markdown_text(TEXT, {
      read: (_, blocks) => drawn_as(blocks),
      cut: (cut) => queueMicrotask(() => reading.want(cut.pieces.slice(1).map((_, piece) => piece))),
      drawn: (piece, blocks) => piece === 0 && drawn_as(blocks),
      chapters: () => {},
    });
    vi.advanceTimersByTime(START_DEADLINE_MS);
    await vi.waitFor(() => expect(first).toEqual(["plain"]), { timeout: HANG_LIMIT_MS });
    ready();
    await vi.waitFor(() => expect(first).toEqual(["plain", "Markdown"]), { timeout: HANG_LIMIT_MS });
    reading.close();
  });

  it.each([
    ["no reader can run", null],
    [
      "the reader fails to start",
      ((_answer, _ready, failed) => {
        failed();
        return { post: () => {}, stop: () => {} };
      }) satisfies ReaderStarter,
    ],
  ])("draws every character as plain text, its lines kept, where %s", async (_, starter) => {
    replace_markdown_reader(starter);
    const body = await drawn();
    expect(body.querySelector("strong, h2")).toBeNull();
    // Plain blocks of runs of lines, a piece's blank lines at its ends their margins.
    const blocks = Array.from(body.querySelectorAll(".cv-plain-text"), (block) => block.textContent);
    expect(blocks.join("").replace(/\n/g, "")).toBe(TEXT.replace(/\n/g, ""));
  });
});

describe("a text read whole", () => {
  afterEach(() => replace_markdown_reader(in_thread_reader()));

  // A reader that fails on a whole reading at once, as a worker that throws on it.
  const failing_whole =
    (asked: (request: ReaderRequest) => void): ReaderStarter =>
    (answer, ready, failed) => {
      const whole = (request: ReaderRequest) => request.kind === "open" && request.whole;
      const port = in_thread_reader(asked, whole)(answer, ready, failed);
      return {
        post: (request) => {
          port.post(request);
          if (whole(request)) answer({ kind: "failed", doc: request.doc, asked: "open", error: "cannot read" });
        },
        stop: port.stop,
      };
    };

  it.each([
    [
      "misses its deadline",
      (asked: (request: ReaderRequest) => void) =>
        in_thread_reader(asked, (request) => request.kind === "open" && request.whole),
    ],
    ["fails", failing_whole],
  ])("is read a piece at a time, every piece as Markdown, where its whole reading %s", async (_, reader_of) => {
    const asked: ReaderRequest[] = [];
    replace_markdown_reader(
      reader_of((request) => asked.push(request)),
      20,
    );
    const body = await drawn();
    expect(Array.from(body.querySelectorAll("strong"), (strong) => strong.textContent)).toEqual([
      "甲末",
      "乙末",
      "丙末",
    ]);
    const opened = asked.filter((request) => request.kind === "open");
    expect(opened.map((request) => request.kind === "open" && request.whole)).toEqual([true, false]);
  });

  it("gives a whole reading at most twelve pieces' deadlines, however long the text", async () => {
    // The deadline of a request is set as it goes out: the last timer set before the whole reading.
    const timers: number[] = [];
    const timer = window.setTimeout;
    vi.spyOn(window, "setTimeout").mockImplementation(((work: () => void, ms?: number) => {
      timers.push(ms ?? 0);
      return timer(work, ms);
    }) as typeof window.setTimeout);
    let whole_deadline: number | undefined;
    replace_markdown_reader(
      in_thread_reader(
        (request) => {
          if (request.kind === "open" && request.whole) whole_deadline = timers.at(-1);
        },
        (request) => request.kind === "open" && request.whole,
      ),
      100,
    );
    render(<SafeMarkdown text={"段落。\n\n".repeat(100_000)} className="markdown" />);
    await waitFor(() => expect(whole_deadline).toBeDefined());
    // Without the bound, 2 deadlines and a millisecond for every 20 characters: 25.2 s.
    expect(whole_deadline).toBe(1_200);
  });

  it("shows a long text's beginning read while the whole is read, then the whole in its place", async () => {
    const text = "# 开头\n\n" + "段落。".repeat(3_000) + "\n\n" + "**中间**\n\n".repeat(5_000) + "**结尾**";
    let finish = () => {};
    replace_markdown_reader((answer, ready) => {
      const host = markdown_reader_host(answer);
      ready();
      return {
        post: (request) => {
          const reply = host(request);
          if (request.kind !== "open") answer(reply);
          else finish = () => answer(reply);
        },
        stop: () => {},
      };
    }, 60_000);
    const body = render(<SafeMarkdown text={text} className="markdown" />).container.firstElementChild as HTMLElement;
    await waitFor(() => expect(body.querySelector("h1")).toHaveTextContent("开头"));
    // The rest waits for the whole reading as the plain text it is.
    await waitFor(() => expect(body.textContent).toContain("**结尾**"));
    expect(body).toHaveAttribute("aria-busy");
    act(() => finish());
    await waitFor(() => expect(body).not.toHaveAttribute("aria-busy"));
    expect(body.querySelectorAll("strong")).toHaveLength(5_001);
    expect(body.querySelectorAll("h1")).toHaveLength(1);
    expect(body.textContent).not.toContain("**");
  });

  it("draws all of a text read a piece at a time, of more pieces than are kept for a view", async () => {
    const text = Array.from({ length: 150 }, (_, piece) => `## 节${piece}\n\n` + "内容。".repeat(700)).join("\n\n");
    replace_markdown_reader(in_thread_reader(), undefined, 0);
    const drawn_all = vi.fn();
    const body = render(<SafeMarkdown text={text} className="markdown" on_drawn={drawn_all} />).container
      .firstElementChild as HTMLElement;
    await waitFor(() => expect(drawn_all).toHaveBeenCalled());
    expect(body.querySelectorAll("h2:not(.cv-unit-seam)")).toHaveLength(150);
  });
});
