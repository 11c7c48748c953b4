// A Markdown text from the service to React elements: read as GitHub-flavoured Markdown (tables,
// strikethrough, task lists, footnotes, autolinks), HTML written in it kept as the text it is, turned
// into an HTML tree (`markdown_tree_to_html.ts`) whose link and source addresses go through the
// renderer's safe-address rule, then drawn with the given components. The three steps are called one
// after the other; a plug-in pipeline around them (processor, virtual file, settings merge) is not
// needed to read. A block nested too deep or with too long a line is drawn as plain text
// (`markdown_limits.ts`).
import type { ElementContent, Nodes as HtmlNodes, Root } from "hast";
import type { Components } from "react-markdown";
import { urlAttributes } from "html-url-attributes";
import type { Nodes as MarkdownNodes } from "mdast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { gfm } from "micromark-extension-gfm";
import type { ReactNode } from "react";
import { defaultUrlTransform } from "react-markdown";
import { html_tree_to_react } from "./html_tree_to_react";
import { within_markdown_limits } from "./markdown_limits";
import { markdown_pieces } from "./markdown_pieces";
import { markdown_tree_to_html } from "./markdown_tree_to_html";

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

function read_markdown(text: string): Root {
  const markdown = fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] });
  html_as_text(markdown);
  const html = markdown_tree_to_html(markdown);
  safe_addresses(html);
  return html;
}

// A paragraph of the text as it is written, its lines kept.
function plain_text(text: string): Root {
  const lines: ElementContent[] = [];
  text
    .replace(/^(?:[ \t]*\r?\n)+|(?:\r?\n[ \t]*)+$/g, "")
    .split(/\r?\n/)
    .forEach((line, index) => {
      if (index > 0) lines.push({ type: "element", tagName: "br", properties: {}, children: [] });
      lines.push({ type: "text", value: line });
    });
  return { type: "root", children: [{ type: "element", tagName: "p", properties: {}, children: lines }] };
}

/** The HTML tree that `markdown_to_react` draws: what a reader of the text's structure reads. A text
 *  beyond the Markdown limits is read a block at a time, a block beyond them drawn as plain text. */
export function markdown_to_html_tree(text: string): Root {
  if (within_markdown_limits(text)) return read_markdown(text);
  const blocks = markdown_pieces(text, 1);
  if (blocks.length === 1) return plain_text(text);
  return { type: "root", children: blocks.flatMap((block) => markdown_to_html_tree(block).children) };
}

export function markdown_to_react(text: string, components: Partial<Components>): ReactNode {
  return html_tree_to_react(markdown_to_html_tree(text), components);
}
