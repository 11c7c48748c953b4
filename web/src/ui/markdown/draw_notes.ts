// Notes as the common Markdown-to-HTML step draws them: a reference is its note's number, linked to
// the note; the notes are listed at the end, each with a link back to each of its references.
import type { Element, ElementContent } from "hast";
import type { FootnoteReference } from "mdast";
import type { NoteNumbers } from "./draw_context";
import { element, ID_PREFIX, is_paragraph, normalize_address, nth, text, wrap } from "./html_parts";

const note_id = (id: string) => normalize_address(id.toLowerCase());

/** A reference to a note: its number, with the id of the note's nth reference. */
export function note_reference(node: FootnoteReference, notes: NoteNumbers): Element {
  const id = node.identifier.toUpperCase();
  const { number, count } = notes.reference(id);
  const at = node.data?.at;
  const link = element("a", [at ? text(String(number), at[0], at[1] - at[0]) : text(String(number))], {
    href: "#" + ID_PREFIX + "fn-" + note_id(id),
    id: ID_PREFIX + "fnref-" + note_id(id) + nth(count),
    dataFootnoteRef: true,
    ariaDescribedBy: ["footnote-label"],
  });
  return element("sup", [link]);
}

/** The notes' section: each note of `notes.order` drawn by `content` (which may reference further
 *  notes, listed after), with a link back to each of its references, after the text of its last
 *  paragraph when it ends with one. What `content` drew is left as it is: it may be drawn again. */
export function notes_section(
  notes: NoteNumbers,
  content: (id: string, nth: number) => ElementContent[],
): Element | undefined {
  const contents: ElementContent[][] = [];
  for (let index = 0; index < notes.order.length; index += 1) contents.push(content(notes.order[index], index));
  const items = contents.map((drawn, index) => {
    const id = notes.order[index];
    const back: ElementContent[] = [];
    for (let count = 1; count <= notes.count(id); count += 1) {
      if (count > 1) back.push(text(" "));
      const mark = count > 1 ? [text("↩"), element("sup", [text(String(count))])] : [text("↩")];
      back.push(
        element("a", mark, {
          href: "#" + ID_PREFIX + "fnref-" + note_id(id) + nth(count),
          dataFootnoteBackref: "",
          ariaLabel: "Back to reference " + (index + 1) + nth(count),
          className: ["data-footnote-backref"],
        }),
      );
    }
    const tail = drawn[drawn.length - 1];
    let listed = [...drawn, ...back];
    if (is_paragraph(tail)) {
      const children = [...tail.children];
      const last = children[children.length - 1];
      if (last?.type === "text") children[children.length - 1] = { ...last, value: last.value + " " };
      else children.push(text(" "));
      listed = [...drawn.slice(0, -1), { ...tail, children: [...children, ...back] }];
    }
    return element("li", wrap(listed, true), { id: ID_PREFIX + "fn-" + note_id(id) });
  });
  if (!items.length) return undefined;
  const heading = element("h2", [text("脚注")], { className: ["sr-only"], id: "footnote-label" });
  const children = [heading, text("\n"), element("ol", wrap(items, true)), text("\n")];
  return element("section", children, { dataFootnotes: true, className: ["footnotes"] });
}
