// Counts the parses of Markdown texts: every parse is one call of the Markdown reader. A test file
// mocks the reader with `counting_markdown_reader` and reads `markdown_parses.count`.
import type * as MarkdownReader from "mdast-util-from-markdown";

export const markdown_parses = { count: 0 };

export async function counting_markdown_reader(
  importOriginal: () => Promise<typeof MarkdownReader>,
): Promise<typeof MarkdownReader> {
  const real = await importOriginal();
  // One function stands for both of the reader's forms; it passes on whatever it was given.
  const fromMarkdown = ((...args: Parameters<typeof real.fromMarkdown>) => {
    markdown_parses.count += 1;
    return real.fromMarkdown(...args);
  }) as typeof real.fromMarkdown;
  return { ...real, fromMarkdown };
}
