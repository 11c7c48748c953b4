// A Markdown tree drawn as one HTML tree, as the common Markdown-to-HTML step draws it, for the tests
// that hold our node drawing against that step; and a text read so.
import type { ElementContent, Root } from "hast";
import type { Root as MarkdownRoot } from "mdast";
import { definitions_of, NoteNumbers } from "../draw_context";
import { notes_section } from "../draw_notes";
import { node_drawer } from "../draw_nodes";
import { html_as_text, read_blocks, safe_addresses } from "../gfm_reader";
import { text, wrap } from "../html_parts";

export function markdown_tree_to_html(tree: MarkdownRoot): Root {
  const { links, notes } = definitions_of(tree);
  const context = { definition: (id: string) => links.get(id), notes: new NoteNumbers() };
  const draw = node_drawer(context);
  const children = wrap(
    tree.children.flatMap((child): ElementContent[] => {
      const drawn = draw.one(child);
      return Array.isArray(drawn) ? drawn : drawn ? [drawn] : [];
    }),
  );
  const section = notes_section(context.notes, (id) => draw.all(notes.get(id)!));
  if (section) children.push(text("\n"), section);
  return { type: "root", children };
}

/** The text read as Markdown and turned into an HTML tree. */
export function read_markdown(source: string): Root {
  const markdown: MarkdownRoot = { type: "root", children: read_blocks(source) };
  html_as_text(markdown);
  const html = markdown_tree_to_html(markdown);
  safe_addresses(html);
  return html;
}
