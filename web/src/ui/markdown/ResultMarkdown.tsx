import { result_display_text } from "../result_display_text";
import { MarkdownView } from "./MarkdownView";

const MODULE_CLASSES: Record<string, string> = {
  P05: "account-kit-result",
  P06: "compliance-result",
};

/** The classes of the block that holds a result of the tool `moduleId`. */
export function result_markdown_class(moduleId?: string): string {
  const extra = moduleId ? MODULE_CLASSES[moduleId] : undefined;
  return extra ? `markdown ${extra}` : "markdown";
}

export function ResultMarkdown({ text, title, moduleId }: { text: string; title?: string; moduleId?: string }) {
  return <MarkdownView text={result_display_text(text, title)} className={result_markdown_class(moduleId)} />;
}
