import { MarkdownView } from "../../ui/markdown/MarkdownView";

/** A service Markdown text in a step panel: no images, links as their words, HTML as text. */
export function MarkdownText({ text }: { text: string }) {
  return <MarkdownView text={text} className="markdown r1-markdown" />;
}
