// A piece drawn through the quick outline of its whole text (`text_outline.ts`) until the index of the
// whole text is built (`markdown_index.ts`): its references read with the definition lines the
// outline found (as written in the text), its notes numbered and their references counted as the
// whole text numbers and counts them, and the notes listed after the text a run at a time, where
// the run's definitions are few enough to read in one request. The index draws the piece again once
// built, which corrects in place whatever the outline took otherwise than the reader.
import { OUTLINED_NOTES_CHARS } from "../limits";
import type { DrawnBlock } from "./document_model";
import { definitions_of, NoteNumbers, type DrawContext } from "./draw_context";
import { definition_lines, type KnownDefinitions } from "./definition_lines";
import { notes_section } from "./draw_notes";
import { node_drawer } from "./draw_nodes";
import { draw_span, read_span, type Span } from "./draw_span";
import { place_nodes } from "./node_places";
import { first_where } from "../first_where";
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

/** Run `run` of the notes the outline numbers, as the whole text lists them split into `units` after
 *  the text: none where the run's definitions are too long to read in one request (the index lists
 *  them). Each note of the other runs counts the references its definition makes, so that the run's
 *  numbers, references and links back are the whole list's. */
export function outlined_notes(
  text: string,
  outline: TextOutline,
  units: readonly number[],
  run: number,
): DrawnBlock[] {
  const { order } = outline;
  const per = Math.ceil(order.length / units.length);
  const listed = order.slice(run * per, (run + 1) * per);
  const places = listed.map((id) => outline.notes.get(id)!);
  const chars = places.reduce((sum, [from, to]) => sum + to - from, 0);
  if (listed.length === 0 || chars > OUTLINED_NOTES_CHARS) return [];
  // Each definition stands after a blank line, so that none runs on into the next.
  const source = places.map(([from, to]) => text.slice(from, to)).join("\n\n");
  const known = known_by(text, outline);
  // The notes of other runs are defined elsewhere; those of the run, here.
  const here = new Set(listed);
  const defined = definition_lines(source, { ...known, note_defined: (id) => known.note_defined(id) && !here.has(id) });
  const read = read_span({ text: source, from: 0, to: source.length, defined });
  // Each note placed where its definition is written in the text.
  const starts: number[] = [];
  places.reduce((at, [from, to]) => starts.push(at) && at + to - from + "\n\n".length, 0);
  place_nodes(read.tree, text, (line, column) => {
    const at = read.place(line, column);
    const index = first_where(0, starts.length, (each) => starts[each] > at) - 1;
    return places[index][0] + at - starts[index];
  });
  const { notes, links: own } = definitions_of(read.tree);
  const links = links_in(defined);
  // Each note referenced as often as the text references it, so that its references number on after.
  const listing = new NoteNumbers();
  for (const id of order) {
    for (let count = outline.references.get(id)?.length ?? 0; count > 0; count -= 1) listing.reference(id);
  }
  const draw = node_drawer({
    definition: (id) => links.get(id) ?? own.get(id),
    notes: listing,
    note_defined: known.note_defined,
  });
  const section = notes_section(listing, (id, nth) => {
    const note = notes.get(id);
    if (Math.floor(nth / per) === run) return note ? draw.all(note) : [];
    for (const heard of outline.in_notes.get(id) ?? []) listing.reference(heard);
    return [];
  });
  const html = section && split_section(section, units.length)[run];
  if (!html) return [];
  safe_addresses(html);
  return [{ unit: units[run], html }];
}
