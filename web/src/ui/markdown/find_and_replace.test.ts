// @vitest-environment node
import { describe, expect, it, vi } from "vitest";

// Links written bare in every form the GFM step finds, where it finds them (in emphasis, tables,
// lists, quotes, notes, after Chinese punctuation, astral characters) and where it leaves them
// (inside links, references and code, or not a link at all).
const TEXTS = [
  "www.example.com and https://example.com/path?q=1.",
  "see (https://example.com/a_(b)) and https://example.com/a). And http://x.org/?a=1&b=2;",
  "mail a.b-c+d@example.co.uk, mailto:x@y.org, xmpp:me@chat.example/home and xmpp:me@chat.example/1@",
  "ähttps://x.com/www.y.com and éwww.z.com/x@y.com a@b.c_@d.com",
  "not links: awww.example.com x@y_ example.com/x www.ex_ample.com x@y.c_ mailto:x@y.1 https://",
  "[www.inside.com](https://x.org) and [www.ref.com][r] ![www.image.com](i.png)\n\n[r]: https://r.org",
  "**www.bold.com** _https://em.com_ ~~x@y.com~~ `www.code.com` <https://angle.com>",
  "| a | b |\n|---|---|\n| www.t.com | c@d.com |",
  "> - www.q.com\n> - [ ] x@y.com, then www.a.com www.b.com",
  "中文网址www.example.cn，邮箱user@example.com。（https://例子.中国/路径）",
  "text[^1]\n\n[^1]: www.note.com",
  "😀www.e.com 😀 https://😀.com x😀@y.com",
  "# https://h.com\n\nWww.UPPER.COM HTTPS://UP.COM",
];

/** The reader's `read_blocks`, with the stand-in (as the worker's build has it) or with the package. */
async function reader(with_package: boolean) {
  vi.resetModules();
  if (with_package) {
    vi.doMock(
      "mdast-util-find-and-replace",
      () => import("../../../node_modules/mdast-util-find-and-replace/index.js"),
    );
  } else {
    vi.doUnmock("mdast-util-find-and-replace");
  }
  return (await import("./gfm_reader")).read_blocks;
}

// A tree without what only the stand-in tells: where each text it cuts lies in the text cut.
const unmarked = (tree: unknown) =>
  JSON.parse(
    JSON.stringify(tree, (key, value) => {
      if (key !== "data") return value;
      const { within, ...rest } = value;
      return within && Object.keys(rest).length === 0 ? undefined : rest;
    }),
  );

describe("the search for links written bare", () => {
  it.each([...TEXTS, TEXTS.join("\n\n")])("reads %j as the package does", async (text) => {
    const read_with_package = await reader(true);
    const expected = read_with_package(text);
    const read = await reader(false);
    expect(unmarked(read(text))).toEqual(unmarked(expected));
  });
});
