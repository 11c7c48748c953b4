import { useMemo } from "react";
import { MarkdownView } from "../ui/markdown/MarkdownView";
import { result_display_text } from "../ui/result_display_text";
import { result_markdown_class } from "../ui/markdown/ResultMarkdown";

/** A result's text as Markdown, prepared for display (`result_display_text`), with its chapters. */
export function ResultBody({ text, title, moduleId }: { text: string; title?: string; moduleId?: string }) {
  const shown = useMemo(() => result_display_text(text, title), [text, title]);
  return <MarkdownView text={shown} className={result_markdown_class(moduleId)} chapters />;
}
