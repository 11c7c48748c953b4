// Explicit direction controls the text leaves open would otherwise run on past their line: a soft line
// break does not end the paragraph they reorder, so one line could turn the text after it around, and
// the web view's layout grows with how deep the open controls pile up. Each line's are closed where it
// ends, as the bidirectional algorithm pairs them (a PDI closes its isolate and every embedding opened
// inside it; a PDF closes the innermost embedding but never an isolate).
import { constants } from "micromark-util-symbol";
import { STRINGS_PER_JOIN } from "../limits";
import { is_line_end } from "../plain_text/line_ends";

const LRE = 0x202a;
const RLO = 0x202e;
const PDF = 0x202c;
const LRI = 0x2066;
const FSI = 0x2068;
const PDI = 0x2069;

const NEXT_MARK = /[\u202a-\u202e\u2066-\u2069]/g;
const SEMICOLON = 0x3b;
const NAME = constants.characterReferenceNamedSizeMax;
const DECIMAL = constants.characterReferenceDecimalSizeMax;
const HEXADECIMAL = constants.characterReferenceHexadecimalSizeMax;
// The start of a character reference, up to its `;`: a name, or a decimal or hexadecimal number.
const REFERENCE_BEFORE = /* @__PURE__ */ new RegExp(
  `&(?:[0-9A-Za-z]{1,${NAME}}|#[0-9]{1,${DECIMAL}}|#[xX][0-9A-Fa-f]{1,${HEXADECIMAL}})$`,
);
// The longest start of a reference: "&" and the longest name.
const LONGEST_REFERENCE = 1 + NAME;

// Markdown's syntax at a line's end (a hard break's spaces or backslash, a table row's last pipe, a
// heading's closing hashes, a closing "_") is ASCII white space and punctuation; the closers go
// before it, so that syntax still ends the line.
function is_ascii_space_or_punctuation(code: number): boolean {
  return (
    code === 0x09 ||
    code === 0x0b ||
    code === 0x0c ||
    (code >= 0x20 && code <= 0x2f) ||
    (code >= 0x3a && code <= 0x40) ||
    (code >= 0x5b && code <= 0x60) ||
    (code >= 0x7b && code <= 0x7e)
  );
}

// The closers of a line: one PDI per isolate open (each closes the embeddings inside it), then one
// PDF per embedding open outside every isolate.
function closers(isolates: number, embeddings: number): string {
  return "\u2069".repeat(isolates) + "\u202c".repeat(embeddings);
}

/** The text with every explicit direction embedding, override and isolate closed at the end of the
 *  line that opens it (line ends "\n", "\r\n", "\r", and the text's end). Closers without an opener
 *  are left as they are: the bidirectional algorithm ignores them, and every line starts with
 *  nothing open. A text without direction controls is returned as it is. */
export function confine_direction_marks(text: string): string {
  NEXT_MARK.lastIndex = 0;
  if (!NEXT_MARK.test(text)) return text;

  // What the line has open: `isolates` isolates, and `embeddings[level]` embeddings or overrides
  // opened inside the level-th of them (level 0: outside every isolate).
  const embeddings = [0];
  let isolates = 0;
  // The confined text, as pieces joined a batch at a time (a text may hold millions of lines).
  const batches: string[] = [];
  const pieces: string[] = [];
  let copied = 0;

  const close_line = (line_end: number) => {
    let at = line_end;
    while (at > copied && is_ascii_space_or_punctuation(text.charCodeAt(at - 1))) at -= 1;
    // A character reference's closing `;` stays with it.
    if (
      text.charCodeAt(at) === SEMICOLON &&
      REFERENCE_BEFORE.test(text.slice(Math.max(copied, at - LONGEST_REFERENCE), at))
    )
      at += 1;
    pieces.push(text.slice(copied, at), closers(isolates, embeddings[0]));
    if (pieces.length >= STRINGS_PER_JOIN) {
      batches.push(pieces.join(""));
      pieces.length = 0;
    }
    copied = at;
    isolates = 0;
    embeddings[0] = 0;
  };

  for (let at = NEXT_MARK.lastIndex - 1; at < text.length; at += 1) {
    const code = text.charCodeAt(at);
    if (is_line_end(code)) {
      if (isolates > 0 || embeddings[0] > 0) close_line(at);
      // With nothing open, only the next control matters.
      NEXT_MARK.lastIndex = at;
      at = NEXT_MARK.test(text) ? NEXT_MARK.lastIndex - 2 : text.length;
    } else if (code === PDF) {
      if (embeddings[isolates] > 0) embeddings[isolates] -= 1;
    } else if (code >= LRE && code <= RLO) {
      embeddings[isolates] += 1;
    } else if (code >= LRI && code <= FSI) {
      isolates += 1;
      embeddings[isolates] = 0;
    } else if (code === PDI && isolates > 0) {
      isolates -= 1;
    }
  }
  if (isolates > 0 || embeddings[0] > 0) close_line(text.length);
  if (copied === 0) return text;
  pieces.push(text.slice(copied));
  batches.push(pieces.join(""));
  return batches.join("");
}
