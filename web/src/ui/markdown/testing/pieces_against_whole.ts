import type { Root } from "hast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { toHast } from "mdast-util-to-hast";
import { gfm } from "micromark-extension-gfm";
import { expect } from "vitest";
import { summary_of } from "./document_summary";
import { read_in_pieces } from "./whole_markdown";

// The whole text drawn by the common Markdown-to-HTML step, apart from our reader.
const drawn_apart = (text: string) =>
  summary_of([
    toHast(fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] }), {
      footnoteLabel: "脚注",
    }) as Root,
  ]);

/** Expects `text`, read a piece at a time through the index of the whole text, drawn as the common
 *  step draws the whole text, each chapter in the unit that draws it. */
export function expect_pieces_drawn_as_whole(text: string): void {
  const { units, chapters } = read_in_pieces(text);
  const { broken, ...drawn } = summary_of(units);
  const { broken: _none, ...whole } = drawn_apart(text);
  expect(broken).toEqual([]);
  expect(drawn).toEqual(whole);
  expect(chapters.map((chapter) => chapter.label)).toEqual(whole.chapters);
  for (const { label, unit, nth } of chapters) {
    expect(summary_of([units[unit]]).chapters[nth]).toBe(label);
  }
}
