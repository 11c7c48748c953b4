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
import type { List, ListItem, Nodes as MarkdownNodes, Root as MarkdownRoot, RootContent } from "mdast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { gfm } from "micromark-extension-gfm";
import type { ReactNode } from "react";
import { defaultUrlTransform } from "react-markdown";
import { html_tree_to_react } from "./html_tree_to_react";
import { within_markdown_limits } from "./markdown_limits";
import { markdown_list_parts, markdown_pieces } from "./markdown_pieces";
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

/** A list longer than this is read a part at a time. */
export const LIST_PART_CHARS = 2_000;

const read = (text: string) =>
  fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] }).children;

// The same item read in two parts: the same tree but for where in each part it stands.
const without_places = (node: MarkdownNodes) =>
  JSON.stringify(node, (key, value: unknown) => (key === "position" ? undefined : value));

/** The text read a part at a time (`markdown_list_parts`), or undefined where a part is not read as
 *  the cut foresaw (the item two parts share differs between them, or is no item there). Each part
 *  after the first begins with the last item of the part before it: that item is taken from the
 *  later part, where it is read before the item that really follows it, and the items join the list
 *  the earlier part holds (a list is loose when any part reads it so). */
export function markdown_in_parts(text: string, least: number): MarkdownRoot | undefined {
  const children: RootContent[] = [];
  // The list the next part's first list continues, and its item that begins the next part. A list
  // whose one item went on to the next part stands empty among the children until then.
  let joining: { list: List; item: ListItem } | undefined;
  const parts = markdown_list_parts(text, least);
  for (const [index, { from, to }] of parts.entries()) {
    const blocks = read(text.slice(from, to));
    if (joining) {
      const first = blocks.shift();
      if (first?.type !== "list" || without_places(first.children[0]) !== without_places(joining.item)) return;
      joining.list.children.push(...first.children);
      joining.list.spread = Boolean(joining.list.spread || first.spread);
    }
    children.push(...blocks);
    joining = undefined;
    if (index < parts.length - 1) {
      const last = children.at(-1);
      if (last?.type !== "list") return;
      joining = { list: last, item: last.children.pop()! };
    }
  }
  return { type: "root", children };
}

/** The text read as Markdown and turned into an HTML tree; a list longer than `least` is read a part
 *  at a time. */
export function read_markdown(text: string, least = LIST_PART_CHARS): Root {
  const markdown = markdown_in_parts(text, least) ?? { type: "root", children: read(text) };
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
