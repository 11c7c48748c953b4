// The GFM Markdown tree as the HTML tree that `html_tree_to_react` draws: for everything our reader
// makes, the tree the common Markdown-to-HTML step (mdast-util-to-hast) makes, less what nothing
// reads (source positions, a code block's words after its language). HTML written in the text is
// text by now, so nothing here passes raw HTML on. Footnotes are numbered in the order of their
// first reference and listed in a section at the end, ids prefixed as that step prefixes them.
import type { Element, ElementContent, Properties, Root, Text } from "hast";
import type {
  Code,
  Definition,
  FootnoteDefinition,
  FootnoteReference,
  ImageReference,
  LinkReference,
  List,
  ListItem,
  Nodes,
  Parents,
  Root as MarkdownRoot,
  Table,
  TableRow,
} from "mdast";

type Drawn = ElementContent | ElementContent[] | undefined;

const ID_PREFIX = "user-content-";
const LINE_END_WITH_BLANKS = /[ \t]*(\r?\n|\r)[ \t]*/g;
// A `%` and two letters or digits is kept; a lone surrogate becomes U+FFFD; other characters a URL
// may not hold as they are become percent-escapes.
const NOT_IN_ADDRESS = /%[\dA-Za-z]{2}|[\uD800-\uDBFF][\uDC00-\uDFFF]|[^!#$&-;=?-Z_a-z~]/g;

const text = (value: string): Text => ({ type: "text", value });

function element(tagName: string, children: ElementContent[] = [], properties: Properties = {}): Element {
  return { type: "element", tagName, properties, children };
}

function is_paragraph(node: ElementContent | undefined): node is Element {
  return node?.type === "element" && node.tagName === "p";
}

function normalize_address(address: string): string {
  return address.replace(NOT_IN_ADDRESS, (found) => {
    if (found.length === 3) return found;
    return encodeURIComponent(found.length === 1 && found >= "\uD800" && found < "\uE000" ? "\uFFFD" : found);
  });
}

// The second and later of the same: "-2", "-3", ...
const nth = (count: number) => (count > 1 ? "-" + count : "");

// A text joined by line ends; a loose one starts and ends with one too.
function wrap(nodes: ElementContent[], loose = false): ElementContent[] {
  const joined = nodes.flatMap((node, index) => (index ? [text("\n"), node] : [node]));
  return loose ? [text("\n"), ...joined, ...(nodes.length ? [text("\n")] : [])] : joined;
}

function titled(properties: Properties, title: string | null | undefined): Properties {
  if (typeof title === "string") properties.title = title;
  return properties;
}

function code(node: Code): Element {
  const properties: Properties = {};
  if (node.lang) properties.className = ["language-" + node.lang.split(/\s+/)[0]];
  return element("pre", [element("code", [text(node.value ? node.value + "\n" : "")], properties)]);
}

/** One block of a tree cut for drawing a unit at a time: where its source begins (the node it came
 *  from) and its HTML. A long list or table gives a block per run of its items or rows. */
export type HtmlBlock = { node: Nodes; html: ElementContent };

/** Where a block's source begins, as the caller counts: blocks of the same place are drawn together. */
export type PlaceOf = (node: Nodes) => number;

export function markdown_tree_to_html(tree: MarkdownRoot): Root {
  const { blocks, section } = markdown_tree_to_blocks(tree);
  const children = wrap(blocks.map((block) => block.html));
  if (section) children.push(text("\n"), section);
  return { type: "root", children };
}

/** The tree's top-level blocks as HTML, a list's items or a table's rows split where `place` changes,
 *  and the footnotes' section when one is drawn. */
export function markdown_tree_to_blocks(
  tree: MarkdownRoot,
  place?: PlaceOf,
): { blocks: HtmlBlock[]; section: Element | undefined } {
  // The first definition of an identifier counts, whatever its case.
  const definitions = new Map<string, Definition>();
  const footnotes = new Map<string, FootnoteDefinition>();
  // Footnote identifiers in the order of their first reference, and their references so far.
  const order: string[] = [];
  const numbers = new Map<string, number>();
  const references = new Map<string, number>();

  (function collect(node: Nodes): void {
    if (node.type === "definition" && !definitions.has(node.identifier.toUpperCase())) {
      definitions.set(node.identifier.toUpperCase(), node);
    }
    if (node.type === "footnoteDefinition" && !footnotes.has(node.identifier.toUpperCase())) {
      footnotes.set(node.identifier.toUpperCase(), node);
    }
    if ("children" in node) node.children.forEach(collect);
  })(tree);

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
        return text(node.value.replace(LINE_END_WITH_BLANKS, "$1"));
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
      case "break":
        return [element("br"), text("\n")];
      case "inlineCode":
        return element("code", [text(node.value.replace(/\r?\n|\r/g, " "))]);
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
        return footnote_reference(node);
      case "list":
        return list(node);
      case "table":
        return table(node);
    }
  }

  function image(alt: string | null | undefined, url: string, title: string | null | undefined): Element {
    const properties: Properties = { src: normalize_address(url) };
    if (typeof alt === "string") properties.alt = alt;
    return element("img", [], titled(properties, title));
  }

  // The reader makes a reference only where its definition exists; brackets without one stay text.
  function reference(node: LinkReference | ImageReference): Element {
    const definition = definitions.get(node.identifier.toUpperCase())!;
    if (node.type === "imageReference") return image(node.alt, definition.url, definition.title);
    return element("a", all(node), titled({ href: normalize_address(definition.url) }, definition.title));
  }

  function footnote_reference(node: FootnoteReference): Element {
    const id = node.identifier.toUpperCase();
    const safe_id = normalize_address(id.toLowerCase());
    const count = (references.get(id) ?? 0) + 1;
    references.set(id, count);
    if (!numbers.has(id)) numbers.set(id, order.push(id));
    const link = element("a", [text(String(numbers.get(id)))], {
      href: "#" + ID_PREFIX + "fn-" + safe_id,
      id: ID_PREFIX + "fnref-" + safe_id + nth(count),
      dataFootnoteRef: true,
      ariaDescribedBy: ["footnote-label"],
    });
    return element("sup", [link]);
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

  // The columns of a table drawn in runs, sized once for all its rows (each run is a table of its own
  // laid out with fixed columns): each takes a share of the width as its longest cell takes of the
  // longest cells together, within bounds, so that one long cell does not squeeze the others away.
  function column_widths(node: Table): Element {
    const longest = (node.align ?? node.children[0].children).map(() => 3);
    for (const row of node.children) {
      row.children.forEach((cell, index) => {
        if (index < longest.length) longest[index] = Math.max(longest[index], Math.min(plain_length(cell), 40));
      });
    }
    const total = longest.reduce((sum, length) => sum + length, 0);
    const columns = longest.map((length) => element("col", [], { width: ((100 * length) / total).toFixed(2) + "%" }));
    return element("colgroup", columns);
  }

  // The characters of a node's text.
  function plain_length(node: Nodes): number {
    if ("value" in node) return node.value.length;
    return "children" in node ? node.children.reduce((sum: number, child: Nodes) => sum + plain_length(child), 0) : 0;
  }

  // The first row is the head, its cells `th`; every row has as many cells as the table has columns.
  function table(node: Table, from = 0, to = node.children.length): Element {
    const rows = node.children
      .slice(from, to)
      .map((row, index) => table_row(row, from + index ? "td" : "th", node.align));
    const head = from === 0 ? rows.shift() : undefined;
    const parts: ElementContent[] = [];
    if (head) parts.push(element("thead", wrap([head], true)));
    if (rows.length) parts.push(element("tbody", wrap(rows, true)));
    return element("table", wrap(parts, true));
  }

  function table_row(row: TableRow, cell_tag: string, align: Table["align"]): Element {
    const cells = Array.from({ length: align ? align.length : row.children.length }, (_, index) => {
      const cell = row.children[index];
      return element(cell_tag, cell ? all(cell) : [], align?.[index] ? { align: align[index] } : {});
    });
    return element("tr", wrap(cells, true));
  }

  // Each referenced footnote in order, with a link back to each of its references, after the text
  // of its last paragraph when it ends with one. Reading a footnote may reference further ones. The
  // reader makes a footnote reference only where its definition exists.
  function footnotes_section(): Element | undefined {
    const contents: ElementContent[][] = [];
    for (let index = 0; index < order.length; index += 1) contents.push(all(footnotes.get(order[index])!));
    const items = contents.map((content, index) => {
      const id = order[index];
      const safe_id = normalize_address(id.toLowerCase());
      const back: ElementContent[] = [];
      for (let count = 1; count <= (references.get(id) ?? 0); count += 1) {
        if (count > 1) back.push(text(" "));
        const mark = count > 1 ? [text("↩"), element("sup", [text(String(count))])] : [text("↩")];
        back.push(
          element("a", mark, {
            href: "#" + ID_PREFIX + "fnref-" + safe_id + nth(count),
            dataFootnoteBackref: "",
            ariaLabel: "Back to reference " + (index + 1) + nth(count),
            className: ["data-footnote-backref"],
          }),
        );
      }
      const tail = content[content.length - 1];
      if (is_paragraph(tail)) {
        const last = tail.children[tail.children.length - 1];
        if (last?.type === "text") last.value += " ";
        else tail.children.push(text(" "));
        tail.children.push(...back);
      } else content.push(...back);
      return element("li", wrap(content, true), { id: ID_PREFIX + "fn-" + safe_id });
    });
    if (!items.length) return undefined;
    const heading = element("h2", [text("脚注")], { className: ["sr-only"], id: "footnote-label" });
    const children = [heading, text("\n"), element("ol", wrap(items, true)), text("\n")];
    return element("section", children, { dataFootnotes: true, className: ["footnotes"] });
  }

  // A list's items and a table's rows in runs of one place each.
  // Each run but the first is marked as continuing the one before, each but the last as continued.
  function split(node: List | Table, draw: (from: number, to: number) => Element): HtmlBlock[] {
    const blocks: HtmlBlock[] = [];
    let from = 0;
    const add = (to: number) => {
      const html = draw(from, to);
      if (from > 0) html.properties.dataContinues = true;
      if (to < node.children.length) html.properties.dataContinued = true;
      blocks.push({ node: node.children[from], html });
      from = to;
    };
    node.children.forEach((child, index) => {
      if (index > from && place!(child) !== place!(node.children[from])) add(index);
    });
    add(node.children.length);
    return blocks;
  }

  const blocks: HtmlBlock[] = [];
  tree.children.forEach((child) => {
    if (place && child.type === "list" && child.children.length > 1) {
      blocks.push(...split(child, (from, to) => list(child, from, to)));
    } else if (place && child.type === "table" && child.children.length > 1) {
      const runs = split(child, (from, to) => table(child, from, to));
      if (runs.length > 1) {
        const columns = column_widths(child);
        for (const { html } of runs) (html as Element).children.unshift(columns, text("\n"));
      }
      blocks.push(...runs);
    } else {
      const drawn = one(child);
      if (!drawn) return;
      for (const html of Array.isArray(drawn) ? drawn : [drawn]) blocks.push({ node: child, html });
    }
  });
  const section = footnotes_section();
  return { blocks, section };
}
