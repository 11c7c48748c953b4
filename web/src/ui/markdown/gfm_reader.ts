// The reader of Markdown from the service, run away from the page (`markdown_document.ts`): read as
// GitHub-flavoured Markdown (tables, strikethrough, task lists, footnotes, autolinks), HTML written in
// it kept as the text it is, turned into an HTML tree (`markdown_tree_to_html.ts`) whose link and
// source addresses go through the renderer's safe-address rule. A plug-in pipeline around these steps
// (processor, virtual file, settings merge) is not needed to read. A long list is read a part at a time.
import type { Nodes as HtmlNodes, Root } from "hast";
import { urlAttributes } from "html-url-attributes";
import type { List, ListItem, Nodes as MarkdownNodes, Root as MarkdownRoot, RootContent } from "mdast";
import { fromMarkdown } from "mdast-util-from-markdown";
import { gfmFromMarkdown } from "mdast-util-gfm";
import { gfm } from "micromark-extension-gfm";
import { defaultUrlTransform } from "react-markdown";
import { markdown_list_parts } from "./piece_cutter";
import { markdown_tree_to_html } from "./tree_to_html";

/** HTML written in the text becomes the text it is. */
export function html_as_text(node: MarkdownNodes): void {
  if (node.type === "html") (node as { type: string }).type = "text";
  if ("children" in node) node.children.forEach(html_as_text);
}

/** Link and source addresses through the renderer's safe-address rule. */
export function safe_addresses(node: HtmlNodes): void {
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

/** The blocks of `text` read as GitHub-flavoured Markdown. */
export const read_blocks = (text: string) =>
  fromMarkdown(text, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] }).children;

/** Reads `[from, to)` of a text. */
export type PartReader = (from: number, to: number) => RootContent[];

// The same item read in two parts: the same tree but for where in each part it stands.
const without_places = (node: MarkdownNodes) =>
  JSON.stringify(node, (key, value: unknown) => (key === "position" ? undefined : value));

/** The text read a part at a time (`markdown_list_parts`), or undefined where a part is not read as
 *  the cut foresaw (the item two parts share differs between them, or is no item there). Each part
 *  after the first begins with the last item of the part before it: that item is taken from the
 *  later part, where it is read before the item that really follows it, and the items join the list
 *  the earlier part holds (a list is loose when any part reads it so). */
export function markdown_in_parts(
  text: string,
  least: number,
  read: PartReader = (from, to) => read_blocks(text.slice(from, to)),
  definitions_known = false,
): MarkdownRoot | undefined {
  const children: RootContent[] = [];
  // The list the next part's first list continues, and its item that begins the next part. A list
  // whose one item went on to the next part stands empty among the children until then.
  let joining: { list: List; item: ListItem } | undefined;
  const parts = markdown_list_parts(text, least, definitions_known);
  for (const [index, { from, to }] of parts.entries()) {
    const blocks = read(from, to);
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
  const markdown = markdown_in_parts(text, least) ?? { type: "root", children: read_blocks(text) };
  html_as_text(markdown);
  const html = markdown_tree_to_html(markdown);
  safe_addresses(html);
  return html;
}
