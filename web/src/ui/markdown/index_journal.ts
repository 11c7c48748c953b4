// What the index of a text read a piece at a time (`markdown_index.ts`) has found, as a record of
// what each of its steps added. Each step tells what it finished as it goes, and its reply the rest;
// the page keeps the record and hands it back when it opens the text again on a new reader, which
// goes on from there: the index's work is done once, however often its reader is replaced, and a
// step stopped on an item names it.
import type { ElementContent } from "hast";
import type { FootnoteDefinition } from "mdast";
import type { Chapter } from "./document_model";
import type { LinkDefinition } from "./draw_context";
import type { ListShape } from "./draw_span";

/** The index's phases, in order: the text's definitions, its pieces drawn, its notes drawn. */
export type IndexPhase = "definitions" | "pieces" | "notes" | "done";

/** How much a step takes: as much as its time allows; one piece or note (a step missed its deadline
 *  or failed on it); or passes over one unread (taken alone, it kept missing its deadline, or
 *  failed). */
export type IndexPace = "steps" | "one" | "skip";

/** What steps of the index added, in the order they found it, and where the last one left it. */
export type IndexJournal = {
  at: { phase: IndexPhase; next: number };
  links: Array<[string, LinkDefinition]>;
  /** The link definitions of pieces whose definitions were passed over: each line as the outline of
   *  the text found it. */
  outlined_links: Array<[string, string]>;
  /** Each note's identifier, with the piece of its first definition. */
  note_ids: Array<[string, number]>;
  /** Each note's first definition, with where it begins in the text. */
  notes: Array<[string, FootnoteDefinition, number]>;
  /** The paragraphs of a long note's body read in the pieces after its own, each run in order. */
  note_parts: Array<[string, FootnoteDefinition["children"]]>;
  /** Each reference to a note in the text, by the piece it is in. */
  references: Array<[number, string]>;
  shapes: Array<[number, ListShape]>;
  chapters: Chapter[];
  /** The pieces the drawing of the whole text passed over: each is drawn as the outline of the text
   *  draws it, its references to notes and its chapters as the outline found them. */
  passed: number[];
  /** Each reference to a note in the list of notes, and each note drawn for it. */
  listed: string[];
  drawn_notes: ElementContent[][];
};

export const empty_journal = (): IndexJournal => ({
  at: { phase: "definitions", next: 0 },
  links: [],
  outlined_links: [],
  note_ids: [],
  notes: [],
  note_parts: [],
  references: [],
  shapes: [],
  chapters: [],
  passed: [],
  listed: [],
  drawn_notes: [],
});

// Items appended one at a time: a step's record may hold more than a call takes arguments.
function append<T>(to: T[], items: readonly T[]): void {
  for (const item of items) to.push(item);
}

/** Adds a step's record to the journal. */
export function add_to_journal(journal: IndexJournal, added: IndexJournal): void {
  journal.at = added.at;
  append(journal.links, added.links);
  append(journal.outlined_links, added.outlined_links);
  append(journal.note_ids, added.note_ids);
  append(journal.notes, added.notes);
  append(journal.note_parts, added.note_parts);
  append(journal.references, added.references);
  append(journal.shapes, added.shapes);
  append(journal.chapters, added.chapters);
  append(journal.passed, added.passed);
  append(journal.listed, added.listed);
  append(journal.drawn_notes, added.drawn_notes);
}
