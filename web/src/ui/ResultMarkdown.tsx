import { result_display_text } from "./result_display_text";
import { SafeMarkdown } from "./SafeMarkdown";

const MODULE_CLASSES: Record<string, string> = {
  P05: "account-kit-result",
  P06: "compliance-result",
};

export function ResultMarkdown({ text, title, moduleId }: { text: string; title?: string; moduleId?: string }) {
  const extra = moduleId ? MODULE_CLASSES[moduleId] : undefined;
  return <SafeMarkdown text={result_display_text(text, title)} className={extra ? `markdown ${extra}` : "markdown"} />;
}
