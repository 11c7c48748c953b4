// Each node of a GFM Markdown tree as the HTML the common Markdown-to-HTML step (mdast-util-to-hast)
// makes of it, less what nothing reads (a code block's words after its language); what is drawn
// of a node's characters carries where they are in the text (`node_places.ts`). HTML written in the
// text is text by now, so nothing here passes raw HTML on.
import type { Element, ElementContent, Properties } from "hast";
import type { Code, ImageReference, LinkReference, List, ListItem, Nodes, Parents } from "mdast";
import { LINE_END, LINE_END_SOURCE } from "../plain_text/line_ends";
import type { DrawContext } from "./draw_context";
import { note_reference } from "./draw_notes";
import { table } from "./draw_tables";
import { element, is_paragraph, normalize_address, text, titled, wrap } from "./html_parts";

type Drawn = ElementContent | ElementContent[] | undefined;

const LINE_END_WITH_BLANKS = /* @__PURE__ */ new RegExp(`[ \\t]*(${LINE_END_SOURCE})[ \\t]*`, "g");

export function code(node: Code): Element {
  const properties: Properties = {};
  if (node.lang) properties.className = ["language-" + node.lang.split(/\s+/)[0]];
  return element("pre", [element("code", [text(node.value ? node.value + "\n" : "", node.data?.at?.[0])], properties)]);
}

function image(alt: string | null | undefined, url: string, title: string | null | undefined): Element {
  const properties: Properties = { src: normalize_address(url) };
  if (typeof alt === "string") properties.alt = alt;
  return element("img", [], titled(properties, title));
}

/** How nodes are drawn with what `context` knows of the whole text: `one` a node, `all` a node's
 *  children, `list` a run of a list's items. */
export function node_drawer(context: DrawContext) {
  // After a hard break, the next text starts without blanks.
  function all(parent: Parents): ElementContent[] {
    const drawn: ElementContent[] = [];
    parent.children.forEach((child: Nodes, index) => {
      const result = one(child);
      if (result && !Array.isArray(result) && index && parent.children[index - 1].type === "break") {
        const head = result.type === "element" ? result.children[0] : result;
        if (head?.type === "text") head.value = head.value.replace(/^[ \t]+/, "");
      }
      if (result) drawn.push(...(Array.isArray(result) ? result : [result]));
    });
    return drawn;
  }

  function one(node: Nodes): Drawn {
    switch (node.type) {
      case "text":
        return text(
          node.value.replace(LINE_END_WITH_BLANKS, "$1"),
          node.data?.at?.[0],
          undefined,
          node.data?.as_written,
        );
      case "paragraph":
        return element("p", all(node));
      case "heading":
        return element("h" + node.depth, all(node));
      case "emphasis":
        return element("em", all(node));
      case "strong":
        return element("strong", all(node));
      case "delete":
        return element("del", all(node));
      case "blockquote":
        return element("blockquote", wrap(all(node), true));
      case "thematicBreak":
        return element("hr");
      case "break": {
        const at = node.data?.at;
        return [element("br"), at ? text("\n", at[0], at[1] - at[0]) : text("\n")];
      }
      case "inlineCode":
        return element("code", [text(node.value.replace(LINE_END, " "), node.data?.at?.[0])]);
      case "code":
        return code(node);
      case "link":
        return element("a", all(node), titled({ href: normalize_address(node.url) }, node.title));
      case "image":
        return image(node.alt, node.url, node.title);
      case "linkReference":
      case "imageReference":
        return reference(node);
      case "footnoteReference":
        // As the reader draws a reference to a note defined nowhere: its text.
        return context.note_defined?.(node.identifier.toUpperCase()) === false
          ? text(`[^${node.label ?? node.identifier}]`, node.data?.at?.[0])
          : note_reference(node, context.notes);
      case "list":
        return list(node);
      case "table":
        return table(node, all);
    }
  }

  // The reader makes a reference only where its definition exists; brackets without one stay text.
  function reference(node: LinkReference | ImageReference): Element {
    const definition = context.definition(node.identifier.toUpperCase())!;
    if (node.type === "imageReference") return image(node.alt, definition.url, definition.title);
    return element("a", all(node), titled({ href: normalize_address(definition.url) }, definition.title));
  }

  function list(node: List, from = 0, to = node.children.length): Element {
    const properties: Properties = {};
    const start = (typeof node.start === "number" ? node.start : 1) + (node.ordered ? from : 0);
    if (start !== 1) properties.start = start;
    if (node.children.some((item) => typeof item.checked === "boolean")) properties.className = ["contains-task-list"];
    // The reader marks every list and item spread or not.
    const loose = Boolean(node.spread || node.children.some((item) => item.spread));
    const items = node.children.slice(from, to).map((item) => list_item(item, loose));
    return element(node.ordered ? "ol" : "ul", wrap(items, true), properties);
  }

  // In a tight list an item's paragraphs are drawn as their text alone.
  function list_item(node: ListItem, loose: boolean): Element {
    const blocks = all(node);
    const properties: Properties = {};
    // The reader takes a task's check from the start of the item's first paragraph, and only when
    // more follows it.
    if (typeof node.checked === "boolean") {
      const checkbox = element("input", [], { type: "checkbox", checked: node.checked, disabled: true });
      (blocks[0] as Element).children.unshift(checkbox, text(" "));
      properties.className = ["task-list-item"];
    }
    const children: ElementContent[] = [];
    blocks.forEach((block, index) => {
      if (loose || index || !is_paragraph(block)) children.push(text("\n"));
      if (is_paragraph(block) && !loose) children.push(...block.children);
      else children.push(block);
    });
    const tail = blocks[blocks.length - 1];
    if (tail && (loose || !is_paragraph(tail))) children.push(text("\n"));
    return element("li", children, properties);
  }

  return { one, all, list };
}
