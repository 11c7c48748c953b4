// The reader's decoder of named character references (`&amp;`) in the worker, where no document
// decodes them: the build puts this module in place of `decode-named-character-reference` there, so
// the worker carries no table of the names. The page decodes the names a text holds with its own
// HTML parser (`names_in_page.ts`) and opens the text with them; the reader reads it knowing them.

/** A text's names, each decoded or false where it names no character. */
export type DecodedNames = ReadonlyMap<string, string | false>;

let current: DecodedNames = new Map();

/** The names of the text read next, decoded. */
export function take_named_references(decoded: DecodedNames): void {
  current = decoded;
}

/** What the reader calls: the character(s) `name` stands for, or false for a name of none. */
export function decodeNamedCharacterReference(name: string): string | false {
  return current.get(name) ?? false;
}
