import { MarkdownPieces } from "../../ui/MarkdownPieces";

/** A service Markdown text in a step panel: no images, links as their words, HTML as text. */
export function MarkdownText({ text }: { text: string }) {
  return <MarkdownPieces text={text} className="markdown r1-markdown" />;
}
