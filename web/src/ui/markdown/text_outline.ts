// A quick outline of a whole text read a piece at a time, in one walk of its lines and one search
// for its notes' references, without reading it as Markdown: which link labels and notes the text
// defines (the first definition of each identifier, whatever its case), the order in which the text
// numbers its notes, and where each note is referenced. With it a piece is drawn as the whole text
// draws it before the index of the whole text is built (`outline_drawing.ts`). It reads only the
// common shapes: a definition at the margin (a link's not inside a paragraph), outside fenced code
// and the HTML blocks a blank line does not end, a note running on to the first line at the margin
// after a blank line. What it
// takes otherwise than the reader (a definition in a quote or list item, a reference inside inline
// code) the index corrects in place once built.
// The identifier a label names, as the reader matches labels.
import { normalizeIdentifier as identifier } from "micromark-util-normalize-identifier";
import { constants } from "micromark-util-symbol";
import { first_where } from "../first_where";
import { line_at } from "../plain_text/line_ends";
import { atx_line, BLANK, closes, indentation, opened_by, TAB_SIZE, type Open } from "./markdown_syntax";

/** Where a definition is in the text: `[from, to)`. */
export type Place = readonly [from: number, to: number];

export type TextOutline = {
  /** Each link label's first definition, by identifier: its line. */
  links: Map<string, Place>;
  /** Each note's first definition, by identifier: its lines. */
  notes: Map<string, Place>;
  /** The notes referenced, in the order the text numbers them: by its first reference outside the
   *  notes, then by the notes' own references as they are listed. */
  order: string[];
  numbers: Map<string, number>;
  /** Where each note is referenced outside the notes, in order. */
  references: Map<string, number[]>;
  /** Every reference to a note outside the notes, in the text's order: where it is, and the note. */
  referenced: Array<[at: number, id: string]>;
  /** The notes each note's first definition references, in order. */
  in_notes: Map<string, string[]>;
};

const LABEL = `((?:[^[\\]\\\\]|\\\\.){1,${constants.linkReferenceSizeMax}})`;
// A definition's first line: a note's, or a link's with its destination on the line.
const DEFINITION = new RegExp(`^ {0,3}\\[(\\^?)${LABEL}\\]:[ \\t]*(\\S?)`);
// A note's reference; a note's label holds no white space.
const NOTE_REFERENCE = /\[\^([^[\]\s\\]+)\]/g;

type NoteBlock = { id: string; from: number; to: number };

/** The outline of `text`. */
export function outline_text(text: string): TextOutline {
  const links = new Map<string, Place>();
  const notes = new Map<string, Place>();
  // Fenced code and HTML blocks, where nothing is a reference; the notes' definitions, in order.
  const skipped: Array<[number, number]> = [];
  const blocks: NoteBlock[] = [];
  let open: Open = null;
  let opened_at = 0;
  // Whether the line before goes on with a paragraph (which no link definition interrupts), and was
  // blank.
  let paragraph = false;
  let blank = false;
  let note: NoteBlock | null = null;
  const end_note = (at: number) => {
    if (note && !notes.has(note.id)) notes.set(note.id, [note.from, at]);
    if (note) blocks.push({ ...note, to: at });
    note = null;
  };
  for (let start = 0; start < text.length;) {
    const from = start;
    const { end, next } = line_at(text, from);
    const line = text.slice(from, end);
    start = next;
    if (open !== null) {
      if (closes(open, line)) {
        open = null;
        skipped.push([opened_at, end]);
      }
      continue;
    }
    if (BLANK.test(line)) {
      paragraph = false;
      blank = true;
      continue;
    }
    // A note runs on over indented lines, and over the lines after its own up to a blank line or
    // the next note.
    if (note && blank && indentation(line) < TAB_SIZE) end_note(from);
    blank = false;
    const found = DEFINITION.exec(line);
    if (found && found[1]) {
      end_note(from);
      const id = identifier(found[2]);
      note = { id, from, to: end };
      continue;
    }
    if (note) continue;
    if (found && found[3] && !paragraph) {
      const id = identifier(found[2]);
      if (!links.has(id)) links.set(id, [from, end]);
      continue;
    }
    open = opened_by(line);
    opened_at = from;
    paragraph = open === null && atx_line(line) === null;
  }
  end_note(text.length);
  if (open !== null) skipped.push([opened_at, text.length]);
  return { links, notes, ...numbered(text, notes, skipped, blocks) };
}

// The notes' numbers and references, from every reference outside code: those in a note's first
// definition are heard as the note is listed.
function numbered(
  text: string,
  notes: Map<string, Place>,
  skipped: ReadonlyArray<readonly [number, number]>,
  blocks: readonly NoteBlock[],
): Pick<TextOutline, "order" | "numbers" | "references" | "referenced" | "in_notes"> {
  const references = new Map<string, number[]>();
  const referenced: TextOutline["referenced"] = [];
  const in_notes = new Map<string, string[]>();
  let skip = 0;
  let block = 0;
  for (const found of text.matchAll(NOTE_REFERENCE)) {
    const at = found.index;
    const id = identifier(found[1]);
    if (!notes.has(id)) continue;
    while (skip < skipped.length && skipped[skip][1] <= at) skip += 1;
    if (skip < skipped.length && skipped[skip][0] <= at) continue;
    while (block < blocks.length && blocks[block].to <= at) block += 1;
    const note = blocks[block];
    if (note && note.from <= at) {
      // Its own label is no reference; a note defined again is never listed.
      if (text.slice(note.from, at).trim() === "" || notes.get(note.id)![0] !== note.from) continue;
      const heard = in_notes.get(note.id);
      if (heard) heard.push(id);
      else in_notes.set(note.id, [id]);
      continue;
    }
    referenced.push([at, id]);
    const places = references.get(id);
    if (places) places.push(at);
    else references.set(id, [at]);
  }
  const order = [...references.keys()];
  const numbers = new Map(order.map((id, index) => [id, index + 1]));
  for (let listed = 0; listed < order.length; listed += 1) {
    for (const id of in_notes.get(order[listed]) ?? []) {
      if (numbers.has(id)) continue;
      order.push(id);
      numbers.set(id, order.length);
    }
  }
  return { order, numbers, references, referenced, in_notes };
}

/** How many times the text references note `id` outside the notes before `at`. */
export function references_before(outline: TextOutline, id: string, at: number): number {
  const places = outline.references.get(id) ?? [];
  return first_where(0, places.length, (index) => places[index] >= at);
}
