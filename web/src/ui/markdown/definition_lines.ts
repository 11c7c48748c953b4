// The definition lines a piece's source uses from elsewhere in its text: read before the piece, they
// draw nothing, and its references are read as the whole text reads them. The index of the whole text
// (`markdown_index.ts`) and the quick outline (`outline_drawing.ts`) each say what they know.
// The identifier a label names, as the reader matches labels.
import { normalizeIdentifier as identifier } from "micromark-util-normalize-identifier";
import { constants } from "micromark-util-symbol";

// The label inside brackets: what may name a link definition, or a note after "^".
const LABEL = new RegExp(`\\[(\\^?)((?:[^[\\]\\\\]|\\\\.){1,${constants.linkReferenceSizeMax}})\\]`, "g");

/** What is known of the text's definitions: a link's definition line by its identifier, and whether
 *  a note is defined. */
export type KnownDefinitions = {
  link_line(id: string): string | undefined;
  note_defined(id: string): boolean;
};

/** The lines defining what `source` references, as `known` knows them. */
export function definition_lines(source: string, known: KnownDefinitions): string {
  const links = new Set<string>();
  const notes = new Set<string>();
  for (const [, note, label] of source.matchAll(LABEL)) {
    const id = identifier(label);
    // A note's definition runs on over the lines after it: each stands after a blank line.
    if (note && known.note_defined(id)) notes.add(`[^${id.toLowerCase()}]: .\n\n`);
    const link = known.link_line(identifier(note + label));
    if (link !== undefined) links.add(link + "\n");
  }
  if (links.size === 0 && notes.size === 0) return "";
  return [...links].join("") + "\n" + [...notes].join("");
}
