// The reader of Markdown from the service, run in the worker (`reader_host.ts`): read as
// GitHub-flavoured Markdown (tables, strikethrough, task lists, footnotes, autolinks), HTML written in
// it kept as the text it is, turned into an HTML tree (`draw_span.ts`) whose link and
// source addresses go through the renderer's safe-address rule. A plug-in pipeline around these steps
// (processor, virtual file, settings merge) is not needed to read.
import type { Nodes as HtmlNodes } from "hast";
import type { Nodes as MarkdownNodes } from "mdast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { gfm } from "micromark-extension-gfm";
import { defaultUrlTransform } from "react-markdown";

/** HTML written in the text becomes the text it is, drawn as written. */
export function html_as_text(node: MarkdownNodes): void {
  if (node.type === "html") {
    (node as { type: string }).type = "text";
    node.data = { ...node.data, as_written: true };
  }
  if ("children" in node) node.children.forEach(html_as_text);
}

/** Link and image addresses through the renderer's safe-address rule: a link's target and an
 *  image's source are the only addresses the HTML our Markdown makes holds. */
export function safe_addresses(node: HtmlNodes): void {
  if (node.type === "element") {
    const name = node.tagName === "a" ? "href" : node.tagName === "img" ? "src" : null;
    if (name && Object.hasOwn(node.properties, name)) {
      node.properties[name] = defaultUrlTransform(String(node.properties[name] || ""));
    }
  }
  if ("children" in node) (node.children as HtmlNodes[]).forEach(safe_addresses);
}

/** The blocks of `text` read as GitHub-flavoured Markdown. */
export const read_blocks = (text: string) =>
  fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] }).children;
