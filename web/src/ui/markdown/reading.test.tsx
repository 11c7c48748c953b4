import { render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { ReaderRequest } from "./reader_host";
import { replace_markdown_reader, type ReaderStarter } from "./reading";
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
  afterEach(() => replace_markdown_reader(in_thread_reader()));

  it("draws a piece whose reading misses its deadline as its plain text, and reads the rest with a new reader", async () => {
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
    expect(Array.from(body.querySelectorAll("strong"), (strong) => strong.textContent)).toEqual(["甲末", "丙末"]);
    expect(body.textContent).toContain(PIECES[1]);
    // The stopped reader was replaced: the text was opened again on a new one.
    expect(started).toBe(2);
    expect(asked.filter((request) => request.kind === "open")).toHaveLength(2);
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
    expect(body.textContent).toBe(TEXT.replace(/\n/g, ""));
  });
});
