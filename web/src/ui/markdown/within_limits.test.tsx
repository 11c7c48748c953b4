import { render, waitFor } from "@testing-library/react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { MOST_NESTING, PLAIN_LINE_CHARS } from "../limits";
import { markdown_pieces } from "./testing/pieces";
import { SafeMarkdown } from "./SafeMarkdown";
import { safe_markdown_elements } from "./testing/whole_markdown";

// Each text nests `depth` levels and ends in emphasis, which shows whether it was read as Markdown;
// nested three levels past the limit, what its deepest container kept draws.
const CONTAINERS: Array<[string, (depth: number) => string, string]> = [
  ["list items on one line", (depth) => "- ".repeat(depth) + "**末**", "- - - 末"],
  ["numbered list items on one line", (depth) => "1. ".repeat(depth) + "**末**", "1. 1. 1. 末"],
  ["quotes on one line", (depth) => "> ".repeat(depth) + "**末**", "> > > 末"],
  ["quote marks run together", (depth) => ">".repeat(depth) + "**末**", ">>>末"],
  [
    "list items, one more indented on each line",
    (depth) =>
      Array.from({ length: depth }, (_, level) => "  ".repeat(level) + `- 第${level}层`).join("\n") + " **末**",
    "第31层\n- 第32层\n- 第33层\n- 第34层 末",
  ],
  [
    "quotes, one more on each line",
    (depth) =>
      Array.from({ length: depth }, (_, level) => ">".repeat(level + 1) + ` 第${level}层`).join("\n") + " **末**",
    "第31层\n> 第32层\n>> 第33层\n>>> 第34层 末",
  ],
  [
    "quotes and list items in turn",
    (depth) => Array.from({ length: depth }, (_, level) => (level % 2 ? "- " : "> ")).join("") + "**末**",
    "> - > 末",
  ],
];
const INLINE: Array<[string, (depth: number) => string]> = [
  ["brackets", (depth) => "[".repeat(depth) + "**末**" + "]".repeat(depth)],
  ["emphasis", (depth) => "**".repeat(depth) + "末" + "**".repeat(depth)],
  ["closing brackets alone", (depth) => "]".repeat(depth) + "**末**"],
];
const NESTED = [
  ...CONTAINERS.map(([name, nested]): [string, (depth: number) => string, number] => [name, nested, 1]),
  ...INLINE.map(([name, nested]): [string, (depth: number) => string, number] => [name, nested, 0]),
];

// Where the drawn text first differs from the one written (-1 where it does not): a short failure
// for texts of 100,000 characters.
function first_difference(drawn_text: string | null, written: string): number {
  const shown = drawn_text ?? "";
  for (let at = 0; at < Math.max(shown.length, written.length); at += 1) {
    if (shown[at] !== written[at]) return at;
  }
  return -1;
}

// The text drawn whole: a long one is drawn in turns, until its block is no longer busy.
async function drawn(text: string): Promise<HTMLElement> {
  const body = render(<SafeMarkdown text={text} className="markdown" />).container.firstElementChild as HTMLElement;
  await waitFor(() => expect(body).not.toHaveAttribute("aria-busy"));
  return body;
}

const containers_around = (element: Element) => {
  let count = 0;
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (parent.matches("li, blockquote")) count += 1;
  }
  return count;
};

describe("Markdown nested deeper than the limit", () => {
  describe.each(NESTED)("%s", (_, nested, containers) => {
    it("is read as Markdown up to the limit", async () => {
      const emphasis = (await drawn(nested(MOST_NESTING))).querySelector("strong");
      expect(emphasis).toHaveTextContent("末");
      expect(containers_around(emphasis!)).toBe(containers * MOST_NESTING);
    });
  });

  describe.each(CONTAINERS)("%s", (_, nested, flat) => {
    it("keeps its form up to the limit beyond it, what is nested deeper drawn as its text", async () => {
      const body = await drawn(nested(MOST_NESTING + 3));
      const emphasis = body.querySelector("strong");
      expect(emphasis).toHaveTextContent("末");
      expect(containers_around(emphasis!)).toBe(MOST_NESTING);
      expect(body.querySelector(".cv-plain-run")).toBeNull();
      expect(emphasis!.closest("p, li")!.textContent).toBe(flat);
    });
  });

  describe.each(INLINE)("%s", (_, nested) => {
    it("is drawn as its plain text beyond it, every character kept", async () => {
      const text = nested(MOST_NESTING + 1);
      const body = await drawn(text);
      expect(body.querySelector("strong, li, blockquote")).toBeNull();
      expect(first_difference(body.textContent, text)).toBe(-1);
      expect(body.querySelector(".cv-plain-run")).not.toBeNull();
    });
  });

  it.each([
    ["a list 100,000 deep", "- ".repeat(100_000) + "末"],
    ["a quote 100,000 deep", "> ".repeat(100_000) + "末"],
    ["100,000 brackets opened and closed", "[".repeat(100_000) + "]".repeat(100_000)],
  ])("draws %s as its text at once", async (_, text) => {
    expect(first_difference((await drawn(text)).textContent, text)).toBe(-1);
  });

  it("draws a line of emphasis marks alone as the thematic break it is", async () => {
    expect((await drawn("*".repeat(80))).querySelector("hr")).not.toBeNull();
  });

  it("draws only the block beyond the limit as plain text, the blocks around it as Markdown", async () => {
    const deep = "[".repeat(MOST_NESTING + 1) + "**深**";
    const body = await drawn(`# 标题\n\n${deep}\n\n**后文**`);
    expect(body.querySelector("h1")).toHaveTextContent("标题");
    expect(body.querySelector("strong")).toHaveTextContent("后文");
    expect(body.textContent).toContain(deep);
  });
});

describe("a line too long to read as Markdown", () => {
  // Every run ends in emphasis, and every character is two code units: no piece may split one.
  const line = ("**重点**🌸".repeat(40) + " ").repeat(1_000);
  const text = `# 标题\n\n${line}\n\n正文`;

  it("is cut into pieces of a bounded length, the text whole and no character split", () => {
    const pieces = markdown_pieces(text);
    expect(pieces.join("")).toBe(text);
    expect(pieces.length).toBeGreaterThan(text.length / (2 * PLAIN_LINE_CHARS));
    for (const piece of pieces) {
      expect(piece.length).toBeLessThanOrEqual(2 * PLAIN_LINE_CHARS + 1);
      expect(/\p{Cs}/u.test(piece)).toBe(false);
    }
  });

  it("is drawn as plain text in its pieces, as it is when drawn whole", async () => {
    const pieces = markdown_pieces(text);
    const page = document.createElement("div");
    page.innerHTML = pieces.map((piece) => renderToStaticMarkup(safe_markdown_elements(piece))).join("");
    expect(page.querySelector("h1")).toHaveTextContent("标题");
    expect(page.querySelectorAll("strong")).toHaveLength(0);
    expect(first_difference(page.textContent, `标题${line}正文`)).toBe(-1);
    expect(first_difference((await drawn(line)).textContent, line)).toBe(-1);
  });
});
