// What drawing a reading needs beyond its own nodes: the text's link definitions and its notes'
// numbers. A text read whole knows them from its own tree; a piece of a longer text from the index
// of the whole text (`markdown_index.ts`), so that every piece draws as the whole text does.
import type { Definition, FootnoteDefinition, Nodes, Root as MarkdownRoot } from "mdast";

/** A link definition: the first of an identifier's, whatever its case. */
export type LinkDefinition = Pick<Definition, "url" | "title">;

/** The numbers the text gives notes known ahead of a drawing, and how many references each has
 *  before it. */
export type KnownNotes = { number(id: string): number | undefined; before(id: string): number };

/** The notes' numbers, in the order of their first reference, and each note's references so far. */
export class NoteNumbers {
  /** The notes referenced in this drawing, in the order of their first reference in it. */
  readonly order: string[] = [];
  private readonly numbers = new Map<string, number>();
  private readonly counts = new Map<string, number>();

  constructor(private readonly known?: KnownNotes) {}

  /** A reference to note `id`: its number, and which of the note's references it is. */
  reference(id: string): { number: number; count: number } {
    let number = this.numbers.get(id);
    if (number === undefined) {
      number = this.known?.number(id) ?? this.order.length + 1;
      this.order.push(id);
      this.numbers.set(id, number);
    }
    const count = (this.counts.get(id) ?? this.known?.before(id) ?? 0) + 1;
    this.counts.set(id, count);
    return { number, count };
  }

  /** The number note `id` was given, if it was referenced. */
  number_of(id: string): number | undefined {
    return this.numbers.get(id);
  }

  /** How many references note `id` has so far. */
  count(id: string): number {
    return this.counts.get(id) ?? this.known?.before(id) ?? 0;
  }
}

/** What a drawing knows of the whole text; `note_defined`, where the index of the whole text knows
 *  which notes are defined: a note it takes as defined nowhere (no definition of it found, by the
 *  index or, where it passed over a piece, by the outline) has its references drawn as the text
 *  they are, and its definition where it stands. */
export type DrawContext = {
  definition(id: string): LinkDefinition | undefined;
  notes: NoteNumbers;
  note_defined?(id: string): boolean;
};

/** The first definition of each identifier in `tree`, by its upper-cased identifier: link
 *  definitions, and notes. */
export function definitions_of(tree: MarkdownRoot): {
  links: Map<string, Definition>;
  notes: Map<string, FootnoteDefinition>;
} {
  const links = new Map<string, Definition>();
  const notes = new Map<string, FootnoteDefinition>();
  (function collect(node: Nodes): void {
    if (node.type === "definition" && !links.has(node.identifier.toUpperCase())) {
      links.set(node.identifier.toUpperCase(), node);
    }
    if (node.type === "footnoteDefinition" && !notes.has(node.identifier.toUpperCase())) {
      notes.set(node.identifier.toUpperCase(), node);
    }
    if ("children" in node) node.children.forEach(collect);
  })(tree);
  return { links, notes };
}
