import { gfmFromMarkdown } from "mdast-util-gfm";
import { gfm } from "micromark-extension-gfm";
import type {} from "remark-parse"; // declares the parser's extension lists on the processor data
import type { Processor } from "unified";

// GitHub-flavoured Markdown (tables, strikethrough, task lists, footnotes, autolinks) for reading
// only: the parser and tree extensions, without the Markdown writer the interface never uses.
export function remark_gfm_reading(this: Processor): void {
  const data = this.data();
  (data.micromarkExtensions ??= []).push(gfm());
  (data.fromMarkdownExtensions ??= []).push(gfmFromMarkdown());
}
