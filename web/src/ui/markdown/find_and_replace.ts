// The reader's search of a tree's texts, in place of `mdast-util-find-and-replace`: its one caller,
// the step that turns links written bare (`www.…`, `https://…`, mail addresses) into links, hands it
// a list of patterns with their replacements and the node types to leave alone. This walks the tree
// as that package does, pattern by pattern, without its general tree visitor (which also names a
// function for every node it visits). A replacement is handed the match, its groups, and where the
// match is (`index`, `input`), which is all its caller reads. Unlike the package, it tells each text
// it cuts where that lies in the text cut (`data.within`), so that what is drawn of it is placed.
import type { Nodes, Parent, PhrasingContent, Text } from "mdast";

/** Where a match is: its offset in the text searched, and that text. */
type Found = { index: number; input: string };
/** What a match becomes: nodes, a text ("" for nothing), nothing, or false to leave it as it is. */
type Replacement = PhrasingContent | PhrasingContent[] | string | false | null | undefined;
type Replace = (match: string, ...rest: unknown[]) => Replacement;

/** Replaces what each pattern in turn matches in the texts of `tree`, outside nodes of the types
 *  `ignore` names; a replacement's nodes are not searched again. */
export function findAndReplace(tree: Nodes, list: Array<[RegExp, Replace]>, options: { ignore?: string[] } = {}): void {
  const ignored = new Set(options.ignore);
  for (const [find, replace] of list) {
    const visit = (parent: Parent) => {
      for (let index = 0; index < parent.children.length;) {
        const node = parent.children[index];
        if (node.type === "text") {
          index = replace_in(parent, index, node, find, replace);
          continue;
        }
        if ("children" in node && !ignored.has(node.type)) visit(node);
        index += 1;
      }
    };
    if ("children" in tree) visit(tree);
  }
}

// Replaces the matches of `find` in the text at `index` of `parent`; the index of its next sibling.
function replace_in(parent: Parent, index: number, node: Text, find: RegExp, replace: Replace): number {
  const nodes: PhrasingContent[] = [];
  // Texts next to each other are joined.
  const add = (child: PhrasingContent) => {
    const previous = nodes.at(-1);
    if (previous?.type === "text" && child.type === "text") previous.value += child.value;
    else nodes.push(child);
  };
  let start = 0;
  let change = false;
  find.lastIndex = 0;
  for (let match = find.exec(node.value); match; match = find.global ? find.exec(node.value) : null) {
    const at = match.index;
    const found: Found = { index: at, input: match.input };
    let value = replace(match[0], ...match.slice(1), found);
    if (typeof value === "string") value = value.length > 0 ? { type: "text", value } : undefined;
    if (value !== false) {
      if (start !== at) add({ type: "text", value: node.value.slice(start, at) });
      if (Array.isArray(value)) value.forEach((child) => add(child));
      else if (value) add(value);
      start = at + match[0].length;
      change = true;
    }
    // A match left as it is, or an empty one, is searched past by one character (a whole one where
    // the pattern reads code points).
    if (value === false || match[0].length === 0) {
      const code = node.value.codePointAt(at) ?? 0;
      find.lastIndex = at + (/[uv]/.test(find.flags) && code > 0xffff ? 2 : 1);
    }
  }
  if (!change) return index + 1;
  if (start < node.value.length) add({ type: "text", value: node.value.slice(start) });
  mark_within(nodes, node);
  (parent.children as PhrasingContent[]).splice(index, 1, ...nodes);
  return index + nodes.length;
}

// The texts a text is cut into have no position of their own: each is told where it lies in the
// text it was cut from, which was read from a place, so the reader places it from there.
function mark_within(nodes: PhrasingContent[], node: Text): void {
  const start = node.position?.start;
  if (!start) return;
  let offset = 0;
  const walk = (child: PhrasingContent) => {
    if (child.type === "text") {
      if (node.value.startsWith(child.value, offset)) {
        child.data = { ...child.data, within: { line: start.line, column: start.column, value: node.value, offset } };
      }
      offset += child.value.length;
    } else if ("children" in child) child.children.forEach(walk);
  };
  nodes.forEach(walk);
}
