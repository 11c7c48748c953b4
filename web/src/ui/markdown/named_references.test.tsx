import { render, waitFor } from "@testing-library/react";
import { characterEntities } from "character-entities";
import type { Components } from "react-markdown";
import { afterEach, describe, expect, it, vi } from "vitest";
// The decoder's form for pages, as the page decoded each name before the reader moved to a worker.
import { decodeNamedCharacterReference as decode_in_dom } from "../../../node_modules/decode-named-character-reference/index.dom.js";
import type { ReaderRequest } from "./reader_host";
import { replace_markdown_reader } from "./reading";
import { NAMES_PER_TURN } from "../limits";
import * as in_page from "./names_in_page";
import { SafeMarkdown } from "./SafeMarkdown";
import { in_thread_reader } from "./testing/in_thread_reader";
import { safe_markdown_elements } from "./testing/whole_markdown";

const KNOWN = Object.keys(characterEntities);
const { decode_names_in_page } = in_page;

// Links drawn with their addresses and titles, where names decode too.
const elements: Components = { a: ({ node: _node, ...props }) => <a {...props} /> };

// The drawn blocks, without the pieces that hold them or the empty copies that keep the gap at a
// unit's start; a line feed before a block draws nothing.
const blocks = (body: HTMLElement) =>
  body.innerHTML
    .replace(/<(\w+)[^>]*cv-unit-seam[^>]*><\/\1>/g, "")
    .replace(/<\/?div[^>]*>/g, "")
    .replace(/\n+(?=<)/g, "");

// The text as the page draws it: read in the reader, its names decoded by the page.
const drawn = async (text: string) => {
  const body = render(<SafeMarkdown text={text} className="markdown" elements={elements} />).container
    .firstElementChild as HTMLElement;
  await waitFor(() => expect(body).not.toHaveAttribute("aria-busy"));
  return body;
};

// The whole text read at once, each name the reader asks about decoded by a DOM element alone.
const drawn_whole = (text: string) =>
  render(<div>{safe_markdown_elements(text, elements)}</div>).container.firstElementChild as HTMLElement;

// Each text, and parts of what it draws (as HTML).
const CASES: Array<[string, string, string[]]> = [
  [
    "valid names, in either case where HTML allows it",
    "&amp; &AMP; &copy; &COPY; &nbsp;x &NotEqualTilde; &fjlig;",
    ["©", "≂̸", "fj"],
  ],
  ["names of no character", "&foo; &Copy; &x; &ampx; &amp1; &a;", ["&amp;foo;", "&amp;Copy;", "&amp;ampx;"]],
  [
    "names that only begin with a name decoded without its `;`",
    "&notit; &notin; &copyx; &ltfoo; &semi;",
    ["&amp;notit; ∉ &amp;copyx; &amp;ltfoo; ;"],
  ],
  ["names beyond 31 characters", `&${"a".repeat(31)}; &${"a".repeat(32)}; &amp&amp;`, ["&amp;amp&amp;"]],
  [
    "names in a link's destination and title, a label and a fence's info string",
    '[甲&amp;乙](https://example.com/?a=1&amp;b=&copy; "题&quot;&notit;")\n\n[丙][定&amp;义]\n\n[定&amp;义]: https://example.com/&lt;x "&ldquo;说明&rdquo;"\n\n```js&nbsp;x\ncode &amp;\n```',
    ['a=1&amp;b=%C2%A9" title="题&quot;&amp;notit;">甲&amp;乙', 'example.com/%3Cx" title="“说明”">丙'],
  ],
  [
    "names in code, which keeps them as they are",
    "`&amp;` and\n\n    &copy;\n\n&copy;",
    ["<code>&amp;amp;</code>", "<p>©</p>"],
  ],
  [
    "every name HTML knows, among more names of no character than a turn decodes",
    Array.from({ length: Math.ceil(KNOWN.length / 20) }, (_, line) =>
      KNOWN.slice(line * 20, line * 20 + 20)
        .map((name) => `&${name};`)
        .join(" "),
    ).join("\n\n") +
      "\n\n" +
      Array.from({ length: NAMES_PER_TURN / 20 }, (_, line) =>
        Array.from({ length: 20 }, (_, index) => `&zz${line * 20 + index};`).join(" "),
      ).join("\n\n"),
    ["©", "∉", "⋵̸"],
  ],
];

describe("named character references read in the worker", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    replace_markdown_reader(in_thread_reader());
  });

  it("decodes names many at a time as the DOM decodes each alone", () => {
    const names = [
      ...KNOWN,
      ...KNOWN.filter((_, index) => index % 7 === 0).flatMap((name) => [`${name}x`, `${name}1`, name.toUpperCase()]),
      "semi",
      "foo",
      "notit",
      "a",
    ];
    const decoded = decode_names_in_page(names);
    expect([...decoded.keys()]).toEqual([...new Set(names)]);
    for (const name of names) expect([name, decoded.get(name)]).toEqual([name, decode_in_dom(name)]);
  });

  it.each(CASES)("draws %s as the DOM decoder draws them", async (_, text, shown) => {
    const body = await drawn(text);
    expect(blocks(body)).toBe(blocks(drawn_whole(text)));
    for (const part of shown) expect(body.innerHTML).toContain(part);
  });

  it("asks a long text's first view with the names of its beginning, before the rest are found", async () => {
    const text = `&copy;${"甲".repeat(200)}\n\n`.repeat(300) + "&zz1; &reg;乙。";
    const told: string[] = [];
    vi.spyOn(in_page, "decode_names_in_page").mockImplementation((names, decoded) => {
      told.push(`decode ${names.join(" ")}`);
      return decode_names_in_page(names, decoded);
    });
    replace_markdown_reader(
      in_thread_reader((request) => {
        const names = "names" in request && typeof request.names === "object" ? [...request.names.keys()].sort() : [];
        const beginning = request.kind === "names" && request.beginning ? ["beginning"] : [];
        told.push([request.kind, ...beginning, ...names].join(" "));
      }),
    );
    const body = await drawn(text);
    expect(told).toEqual([
      "names beginning",
      "decode copy",
      "preview copy",
      "names",
      "decode copy zz1 reg",
      "open copy reg zz1",
    ]);
    expect(body.textContent).toContain("®乙。");
  });

  it("opens a text with its names once, on a new reader too after one missed a deadline", async () => {
    const text = ["&copy;甲。", "&reg;乙。", "&trade;丙。"].map((piece) => piece.repeat(400)).join("\n\n");
    const asked: ReaderRequest[][] = [];
    const reader = (requests: ReaderRequest[]) =>
      in_thread_reader(
        (request) => requests.push(request),
        // The first reader never finishes the second piece.
        (request) => asked.length === 1 && request.kind === "read" && request.piece === 1,
      );
    replace_markdown_reader(
      (answer, ready, failed) => {
        asked.push([]);
        return reader(asked.at(-1)!)(answer, ready, failed);
      },
      20,
      0,
    );
    const body = await drawn(text);
    expect(asked).toHaveLength(2);
    // The page asked the first reader for the text's names once; each reader was opened once.
    expect(asked.flat().filter((request) => request.kind === "names")).toHaveLength(1);
    for (const [open, ...work] of asked.map((requests) => requests.filter((request) => request.kind !== "names"))) {
      expect(open.kind === "open" && Object.fromEntries(open.names)).toEqual({ copy: "©", reg: "®", trade: "™" });
      expect(work.length).toBeGreaterThan(0);
      for (const request of work) expect(request.kind).not.toBe("open");
    }
    // The piece the first reader missed is read again by the new one, decoded as the others are.
    expect(body.textContent).not.toContain("&reg;");
    expect(body.textContent).toContain("®乙。");
    expect(body.textContent).toContain("©甲。");
    expect(body.textContent).toContain("™丙。");
  });
});
