// The reader's decoder of named character references (`&amp;`) in the worker, where no document
// decodes them: the build puts this module in place of `decode-named-character-reference` there, so
// the worker carries no table of the names. The page decodes the names a text holds with its own
// HTML parser (`names_in_page.ts`) and opens the text with them; the reader reads it knowing them.
// The worker finds the names a text holds and asks the page for them.

import { constants } from "micromark-util-symbol";

// The reader decodes a name only after `&`, of ASCII letters and digits as long as the longest name
// closed by `;`, in running text and in destinations, titles and labels alike.
const NAMED_REFERENCE = new RegExp(`&([0-9A-Za-z]{1,${constants.characterReferenceNamedSizeMax}});`, "g");

/** The distinct names the reader may ask to decode while reading `text` or any part of it: found
 *  here, in the worker, so that the page walks no Markdown text for them. */
export function reference_names(text: string): string[] {
  const names = new Set<string>();
  for (const [, name] of text.matchAll(NAMED_REFERENCE)) names.add(name);
  return [...names];
}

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
