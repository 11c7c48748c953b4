import type { ReactNode } from "react";
import Markdown, { type Components } from "react-markdown";
import { remark_gfm_reading } from "./remark_gfm_reading";

type MarkdownNode = { type: string; value?: string; children?: MarkdownNode[] };

// HTML written in a service text is shown as the text it is, never as markup.
function remark_html_as_text() {
  const visit = (node: MarkdownNode) => {
    if (node.type === "html") node.type = "text";
    node.children?.forEach(visit);
  };
  return (tree: MarkdownNode) => visit(tree);
}

// Images render nothing and links render as their plain text, with no target to follow.
const components: Components = {
  img: () => null,
  a: ({ children }) => <>{children}</>,
};

const remark_plugins = [remark_gfm_reading, remark_html_as_text];

// Shows a Markdown text from the service as GitHub-flavoured Markdown inside a block of the
// given classes. A caller may draw some elements its own way; images never render.
export function SafeMarkdown({
  text,
  className,
  elements,
}: {
  text: string;
  className: string;
  elements?: Components;
}): ReactNode {
  return (
    <div className={className}>
      <SafeMarkdownContent text={text} elements={elements} />
    </div>
  );
}

/** The elements of `SafeMarkdown` without its block, for a caller that draws one text in parts. */
export function SafeMarkdownContent({ text, elements }: { text: string; elements?: Components }): ReactNode {
  const drawn = elements ? { ...components, ...elements, img: components.img } : components;
  return (
    <Markdown remarkPlugins={remark_plugins} components={drawn}>
      {text}
    </Markdown>
  );
}

// The address of a link the interface may open in a new window: https only.
export function https_link(address: unknown): string | undefined {
  if (typeof address !== "string") return undefined;
  try {
    return new URL(address).protocol === "https:" ? address : undefined;
  } catch {
    return undefined;
  }
}
