// The HTML tree that our Markdown makes, drawn as React elements. That tree holds HTML elements and
// text only (raw HTML is shown as text, nothing makes SVG or a `style` attribute), and its
// properties are camel-cased: HTML ones keep their name in React, `aria*` and `data*` ones become
// dashed attributes, a list becomes a text of space-separated words, and a table cell's `align`
// becomes its text-align style. A caller's component for a tag gets the tree node as `node`.
import type { Element, Root } from "hast";
import type { Components } from "react-markdown";
import type { ElementType, ReactNode } from "react";
import { Fragment, jsx, jsxs } from "react/jsx-runtime";

type Props = Record<string, unknown> & { children?: ReactNode };

const TABLE_ELEMENTS = new Set(["table", "tbody", "thead", "tfoot", "tr"]);
const TABLE_CELLS = new Set(["td", "th"]);
const ARIA = /^aria[A-Z]/;
const DATA = /^data[A-Z]/;
const ONLY_WHITESPACE = /^[ \t\n\f\r]*$/;

function attribute_name(property: string): string {
  if (ARIA.test(property)) return "aria-" + property.slice(4).toLowerCase();
  if (DATA.test(property)) return "data" + property.slice(4).replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
  return property;
}

function create(type: ElementType, props: Props, key?: string): ReactNode {
  const draw = Array.isArray(props.children) ? jsxs : jsx;
  return key ? draw(type, props, key) : draw(type, props);
}

function with_children(props: Props, children: ReactNode[]): Props {
  const value = children.length > 1 ? children : children[0];
  if (value) props.children = value;
  return props;
}

// Each child is keyed by its tag and how many of that tag came before it.
function children_of(parent: Root | Element, components: Partial<Components>): ReactNode[] {
  const counts = new Map<string, number>();
  const out: ReactNode[] = [];
  for (const child of parent.children) {
    if (child.type === "text") out.push(child.value);
    if (child.type !== "element") continue;
    const count = counts.get(child.tagName) ?? 0;
    counts.set(child.tagName, count + 1);
    out.push(element(child, components, child.tagName + "-" + count));
  }
  return out;
}

function element(node: Element, components: Partial<Components>, key: string): ReactNode {
  const props: Props = {};
  let align: string | undefined;
  for (const [property, value] of Object.entries(node.properties)) {
    if (property === "children" || value === null || value === undefined || Number.isNaN(value)) continue;
    const text = Array.isArray(value) ? value.join(" ").trim() : value;
    if (property === "align" && typeof text === "string" && TABLE_CELLS.has(node.tagName)) align = text;
    else props[attribute_name(property)] = text;
  }
  if (align) props.style = { textAlign: align };
  let children = children_of(node, components);
  if (TABLE_ELEMENTS.has(node.tagName)) {
    children = children.filter((child) => typeof child !== "string" || !ONLY_WHITESPACE.test(child));
  }
  const drawn = components as Readonly<Record<string, ElementType>>;
  const component = (Object.hasOwn(drawn, node.tagName) ? drawn[node.tagName] : node.tagName) as ElementType;
  if (typeof component !== "string") props.node = node;
  return create(component, with_children(props, children), key);
}

export function html_tree_to_react(tree: Root, components: Partial<Components>): ReactNode {
  return create(Fragment, with_children({}, children_of(tree, components)));
}
