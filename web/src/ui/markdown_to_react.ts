// A Markdown text from the service to React elements: read as GitHub-flavoured Markdown (tables,
// strikethrough, task lists, footnotes, autolinks), HTML written in it kept as the text it is, turned
// into an HTML tree whose link and source addresses go through the renderer's safe-address rule,
// then drawn with the given components. The three steps are called one after the other; a
// plug-in pipeline around them (processor, virtual file, settings merge) is not needed to read.
import type { Nodes as HtmlNodes, Root } from "hast";
import type { Components } from "react-markdown";
import { urlAttributes } from "html-url-attributes";
import type { Nodes as MarkdownNodes } from "mdast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { toHast } from "mdast-util-to-hast";
import { gfm } from "micromark-extension-gfm";
import type { ReactNode } from "react";
import { defaultUrlTransform } from "react-markdown";
import { html_tree_to_react } from "./html_tree_to_react";

function html_as_text(node: MarkdownNodes): void {
  if (node.type === "html") (node as { type: string }).type = "text";
  if ("children" in node) node.children.forEach(html_as_text);
}

function safe_addresses(node: HtmlNodes): void {
  if (node.type === "element") {
    for (const [name, tags] of Object.entries(urlAttributes)) {
      if (Object.hasOwn(node.properties, name) && (tags === null || tags.includes(node.tagName))) {
        node.properties[name] = defaultUrlTransform(String(node.properties[name] || ""));
      }
    }
  }
  if ("children" in node) (node.children as HtmlNodes[]).forEach(safe_addresses);
}

/** The HTML tree that `markdown_to_react` draws: what a reader of the text's structure reads. */
export function markdown_to_html_tree(text: string): Root {
  const markdown = fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] });
  html_as_text(markdown);
  const html = toHast(markdown, { allowDangerousHtml: true }) as Root;
  safe_addresses(html);
  return html;
}

export function markdown_to_react(text: string, components: Partial<Components>): ReactNode {
  return html_tree_to_react(markdown_to_html_tree(text), components);
}
