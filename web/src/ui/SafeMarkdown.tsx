import type { ReactNode } from "react";
import type { Components } from "react-markdown";
import { markdown_to_react } from "./markdown_to_react";

// Images render nothing and links render as their plain text, with no target to follow.
const components: Components = {
  img: () => null,
  a: ({ children }) => <>{children}</>,
};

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
  return <div className={className}>{safe_markdown_elements(text, elements)}</div>;
}

/** The elements of `SafeMarkdown` without its block, for a caller that draws one text in parts. */
export function safe_markdown_elements(text: string, elements?: Components): ReactNode {
  const drawn = elements ? { ...components, ...elements, img: components.img } : components;
  return markdown_to_react(text, drawn);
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
