import type { ReactNode } from "react";
import type { Components } from "react-markdown";
import { MarkdownView } from "./MarkdownView";

/** A Markdown text from the service drawn whole as GitHub-flavoured Markdown inside a block of the
 *  given classes, read away from the page and drawn in turns (`MarkdownView`); `on_drawn` hears
 *  when all is drawn. A caller may draw some elements its own way; images never render. */
export function SafeMarkdown({
  text,
  className,
  elements,
  on_drawn,
}: {
  text: string;
  className: string;
  elements?: Components;
  on_drawn?: () => void;
}): ReactNode {
  return <MarkdownView text={text} className={className} elements={elements} windowed={false} on_drawn={on_drawn} />;
}
