// The HTML tree that our Markdown makes, drawn as React elements. That tree holds HTML elements and
// text only (raw HTML is shown as text, nothing makes SVG or a `style` attribute), and its
// properties are camel-cased: HTML ones keep their name in React, `aria*` and `data*` ones become
// dashed attributes, a list becomes a text of space-separated words, and a table cell's `align`
// becomes its text-align style. A caller's component for a tag gets the tree node as `node`. Where
// asked, an element tells where its texts were drawn from in the text (`selection/drawn_places.ts`).
// An element whose component is `as_children` (a link drawn as its plain text) is drawn as its
// children alone, in its parent's element, which tells where they are as it tells its own.
import type { Element, Root, Text } from "hast";
import type { Components } from "react-markdown";
import { createElement, Fragment, type ElementType, type ReactNode } from "react";
import { type Mark, PLACE, place_marks } from "../selection/drawn_places";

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
  return createElement(type, key ? { ...props, key } : props);
}

/** Draws an element as its children alone, where its parent draws it. */
export const as_children = ({ children }: { children?: ReactNode }): ReactNode => create(Fragment, { children });

function with_children(props: Props, children: ReactNode[]): Props {
  const value = children.length > 1 ? children : children[0];
  if (value) props.children = value;
  return props;
}

const mark_of = ({ data }: Text): Mark | null =>
  data?.at === undefined ? null : { at: data.at, stands_for: data.stands_for, as_written: data.as_written };

// Each child is keyed by its tag and how many of that tag came before it. `places` takes where each
// text drawn begins in the text, where it does; a placed text at the root, which has no element to
// tell it, is drawn in a `span` of its own (HTML written in the text, a block of its own).
function children_of(
  parent: Root | Element,
  components: Partial<Components>,
  places?: Array<Mark | null>,
  out: ReactNode[] = [],
  counts = new Map<string, number>(),
): ReactNode[] {
  const between_cells = parent.type === "element" && TABLE_ELEMENTS.has(parent.tagName);
  const key = (tag: string) => {
    const count = counts.get(tag) ?? 0;
    counts.set(tag, count + 1);
    return tag + "-" + count;
  };
  for (const child of parent.children) {
    if (child.type === "text" && child.value !== "" && !(between_cells && ONLY_WHITESPACE.test(child.value))) {
      const mark = mark_of(child);
      if (places && mark && parent.type === "root") {
        out.push(create("span", { [PLACE]: place_marks([mark]), children: child.value }, key("span")));
        continue;
      }
      out.push(child.value);
      places?.push(mark);
    }
    if (child.type !== "element") continue;
    if (Object.hasOwn(components, child.tagName) && components[child.tagName as keyof Components] === as_children) {
      children_of(child, components, places, out, counts);
    } else out.push(element(child, components, key(child.tagName), places !== undefined));
  }
  return out;
}

function element(node: Element, components: Partial<Components>, key: string, placed: boolean): ReactNode {
  const props: Props = {};
  let align: string | undefined;
  for (const [property, value] of Object.entries(node.properties)) {
    if (property === "children" || value === null || value === undefined || Number.isNaN(value)) continue;
    const text = Array.isArray(value) ? value.join(" ").trim() : value;
    if (property === "align" && typeof text === "string" && TABLE_CELLS.has(node.tagName)) align = text;
    else props[attribute_name(property)] = text;
  }
  if (align) props.style = { textAlign: align };
  const places: Array<Mark | null> | undefined = placed ? [] : undefined;
  const children = children_of(node, components, places);
  const marks = places && place_marks(places);
  if (marks) props[PLACE] = marks;
  const drawn = components as Readonly<Record<string, ElementType>>;
  const component = (Object.hasOwn(drawn, node.tagName) ? drawn[node.tagName] : node.tagName) as ElementType;
  if (typeof component !== "string") props.node = node;
  return create(component, with_children(props, children), key);
}

/** `tree` as React elements; with `placed`, each element tells where its texts are in the text. */
export function html_tree_to_react(tree: Root, components: Partial<Components>, placed = false): ReactNode {
  return create(Fragment, with_children({}, children_of(tree, components, placed ? [] : undefined)));
}
