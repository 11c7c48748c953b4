// The small parts every step that makes an HTML tree from a reading uses: text, elements, line ends
// between blocks, and addresses as the common Markdown-to-HTML step writes them.
import type { Element, ElementContent, Properties, Text } from "hast";

/** The prefix of the ids of notes and their references, as the common step prefixes them. */
export const ID_PREFIX = "user-content-";

// A `%` and two letters or digits is kept; a lone surrogate becomes U+FFFD; other characters a URL
// may not hold as they are become percent-escapes.
const NOT_IN_ADDRESS = /%[\dA-Za-z]{2}|[\uD800-\uDBFF][\uDC00-\uDFFF]|[^!#$&-;=?-Z_a-z~]/g;

declare module "hast" {
  interface Data {
    /** Where the drawn characters begin in the text they are drawn from. */
    at?: number;
    /** Drawn in place of this many characters of the text, as a whole (a note's number). */
    stands_for?: number;
    /** Drawn as written, character for character (HTML written in the text). */
    as_written?: boolean;
  }
}

/** Drawn characters; `at`, where they begin in the text, for those drawn from it. */
export const text = (value: string, at?: number, stands_for?: number, as_written?: boolean): Text => {
  if (at === undefined) return { type: "text", value };
  const data: Text["data"] = { at };
  if (stands_for !== undefined) data.stands_for = stands_for;
  if (as_written) data.as_written = true;
  return { type: "text", value, data };
};

export function element(tagName: string, children: ElementContent[] = [], properties: Properties = {}): Element {
  return { type: "element", tagName, properties, children };
}

export function is_paragraph(node: ElementContent | undefined): node is Element {
  return node?.type === "element" && node.tagName === "p";
}

export function normalize_address(address: string): string {
  return address.replace(NOT_IN_ADDRESS, (found) => {
    if (found.length === 3) return found;
    return encodeURIComponent(found.length === 1 && found >= "\uD800" && found < "\uE000" ? "\uFFFD" : found);
  });
}

/** The second and later of the same: "-2", "-3", ... */
export const nth = (count: number) => (count > 1 ? "-" + count : "");

/** A text joined by line ends; a loose one starts and ends with one too. */
export function wrap(nodes: ElementContent[], loose = false): ElementContent[] {
  const joined = nodes.flatMap((node, index) => (index ? [text("\n"), node] : [node]));
  return loose ? [text("\n"), ...joined, ...(nodes.length ? [text("\n")] : [])] : joined;
}

export function titled(properties: Properties, title: string | null | undefined): Properties {
  if (typeof title === "string") properties.title = title;
  return properties;
}
