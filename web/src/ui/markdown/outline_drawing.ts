// A piece drawn through the quick outline of its whole text (`text_outline.ts`) until the index of the
// whole text is built (`markdown_index.ts`): its references read with the definition lines the
// outline found (as written in the text), its notes numbered and their references counted as the
// whole text numbers and counts them, and the notes listed after the text where their definitions
// are few enough to read with a piece. The index draws the piece again once built, which corrects in
// place whatever the outline took otherwise than the reader.
import type { Element } from "hast";
import { OUTLINED_NOTES_CHARS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { definitions_of, NoteNumbers, type DrawContext } from "./draw_context";
import { definition_lines, type KnownDefinitions } from "./definition_lines";
import { notes_section } from "./draw_notes";
import { node_drawer } from "./draw_nodes";
import { draw_span, read_span, type Span } from "./draw_span";
import { split_section } from "./drawn_html";
import { read_blocks, safe_addresses } from "./gfm_reader";
import { references_before, type TextOutline } from "./text_outline";

// What the outline knows of the text's definitions: a link's line as the text writes it.
const known_by = (text: string, outline: TextOutline): KnownDefinitions => ({
  link_line: (id) => {
    const place = outline.links.get(id);
    return place && text.slice(place[0], place[1]);
  },
  note_defined: (id) => outline.notes.has(id),
});

// The link definitions among `lines`, by identifier.
const links_in = (lines: string) => definitions_of({ type: "root", children: read_blocks(lines) }).links;

/** The piece `span()` of `text` drawn through `outline`; `span(defined)` reads it after the lines
 *  `defined`. */
export function draw_outlined(
  text: string,
  outline: TextOutline,
  span: (defined?: string) => Span,
  unit_at: (at: number) => number,
): DrawnBlock[] {
  const { from, to } = span();
  const defined = definition_lines(text.slice(from, to), known_by(text, outline));
  const read = read_span(span(defined));
  const known = links_in(defined);
  // A definition of its own the outline did not find serves the piece as the reader found it.
  const own = definitions_of(read.tree).links;
  const context: DrawContext = {
    definition: (id) => known.get(id) ?? own.get(id),
    notes: new NoteNumbers({
      number: (id) => outline.numbers.get(id),
      before: (id) => references_before(outline, id, from),
    }),
    note_defined: (id) => outline.notes.has(id),
  };
  return draw_span(read, unit_at, { kind: "index", context }).blocks;
}

/** The notes the outline numbers, listed in `units` after the text as the whole text lists them;
 *  none where their definitions are too long to read with a piece (the index lists them). */
export function outlined_notes(text: string, outline: TextOutline, units: readonly number[]): DrawnBlock[] {
  const places = outline.order.map((id) => outline.notes.get(id)!);
  const chars = places.reduce((sum, [from, to]) => sum + to - from, 0);
  if (places.length === 0 || chars > OUTLINED_NOTES_CHARS) return [];
  // Each definition stands after a blank line, so that none runs on into the next.
  const source = places.map(([from, to]) => text.slice(from, to)).join("\n\n");
  const known = known_by(text, outline);
  const defined = definition_lines(source, { ...known, note_defined: () => false });
  const read = read_span({ text: source, from: 0, to: source.length, defined });
  const { notes, links: own } = definitions_of(read.tree);
  const links = links_in(defined);
  // Each note referenced as often as the text references it, so that its references number on after.
  const listing = new NoteNumbers();
  for (const id of outline.order) {
    for (let count = outline.references.get(id)?.length ?? 0; count > 0; count -= 1) listing.reference(id);
  }
  const draw = node_drawer({
    definition: (id) => links.get(id) ?? own.get(id),
    notes: listing,
    note_defined: known.note_defined,
  });
  const section = notes_section(listing, (id) => {
    const note = notes.get(id);
    return note ? draw.all(note) : [];
  });
  if (!section) return [];
  safe_addresses(section);
  return split_section(section, units.length).map((html: Element, run) => ({ unit: units[run], html }));
}
