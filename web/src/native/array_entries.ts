// Where the entries of a JSON array lie in its bytes, found without parsing them: so a reply that
// differs from the last one in a few entries can be parsed in those entries alone. The scan follows
// brackets and texts only: whether an entry is JSON is for JSON.parse to say, or for its bytes being
// those of an entry read before.

/** The byte offsets of each entry of an array: it starts at `starts[i]` and ends before `ends[i]`. */
export type ArrayEntries = { starts: Int32Array; ends: Int32Array };

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;

function is_blank(byte: number): boolean {
  return byte === 0x20 || byte === 0x0a || byte === 0x0d || byte === 0x09;
}

/** Where the top-level array's `[` and `]` are (a byte order mark and blanks around them skipped);
 *  undefined when the value is not an array. */
export function array_brackets(bytes: Uint8Array): { open: number; close: number } | undefined {
  let open = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  while (open < bytes.length && is_blank(bytes[open])) open += 1;
  let close = bytes.length - 1;
  while (close > open && is_blank(bytes[close])) close -= 1;
  return bytes[open] === OPEN_BRACKET && bytes[close] === CLOSE_BRACKET ? { open, close } : undefined;
}

/** The entries whose text lies between `from` and `to`, which hold entries and the commas and blanks
 *  between them (the inside of an array, or a stretch of it cut at entry boundaries); undefined when
 *  a bracket or a text is left open, or closes one never opened. */
export function entries_between(bytes: Uint8Array, from: number, to: number): ArrayEntries | undefined {
  const starts: number[] = [];
  const ends: number[] = [];
  let depth = 0;
  // A number, true, false or null at the top: it ends at the first blank or comma.
  let in_word = false;
  for (let at = from; at < to; at += 1) {
    const byte = bytes[at];
    if (byte === QUOTE) {
      if (depth === 0) starts.push(at);
      at = closing_quote(bytes, at + 1, to);
      if (at < 0) return undefined;
      if (depth === 0) ends.push(at + 1);
    } else if (byte === OPEN_BRACE || byte === OPEN_BRACKET) {
      if (depth === 0) starts.push(at);
      depth += 1;
    } else if (byte === CLOSE_BRACE || byte === CLOSE_BRACKET) {
      if (depth === 0) return undefined;
      depth -= 1;
      if (depth === 0) ends.push(at + 1);
    } else if (depth === 0) {
      const separator = byte === COMMA || is_blank(byte);
      if (in_word && separator) ends.push(at);
      else if (!in_word && !separator) starts.push(at);
      in_word = !separator;
    }
  }
  if (in_word) ends.push(to);
  if (depth !== 0) return undefined;
  return { starts: Int32Array.from(starts), ends: Int32Array.from(ends) };
}

// The quote that closes a text opened just before `from`, or -1 when none does before `to`: found
// by the engine's own search, a quote after an odd run of backslashes being part of the text.
function closing_quote(bytes: Uint8Array, from: number, to: number): number {
  for (let at = bytes.indexOf(QUOTE, from); at !== -1 && at < to; at = bytes.indexOf(QUOTE, at + 1)) {
    let backslashes = 0;
    while (bytes[at - 1 - backslashes] === BACKSLASH) backslashes += 1;
    if (backslashes % 2 === 0) return at;
  }
  return -1;
}

/** The entries of a top-level array, or undefined when the value is not an array. */
export function array_entries(bytes: Uint8Array): ArrayEntries | undefined {
  const brackets = array_brackets(bytes);
  return brackets && entries_between(bytes, brackets.open + 1, brackets.close);
}

// The commas from `from` to `to`, or -1 when anything but commas and blanks lies there.
function commas_between(bytes: Uint8Array, from: number, to: number): number {
  if (from > to) return -1;
  let commas = 0;
  for (let at = from; at < to; at += 1) {
    if (bytes[at] === COMMA) commas += 1;
    else if (!is_blank(bytes[at])) return -1;
  }
  return commas;
}

/** Whether the entries found from `from` to `to` are apart by one comma each, with blanks only, and
 *  by one comma from the entries kept beyond the stretch (`entry_before`, `entry_after`). */
export function separated(
  bytes: Uint8Array,
  { from, to, found }: { from: number; to: number; found: ArrayEntries },
  entry_before: boolean,
  entry_after: boolean,
): boolean {
  const { starts, ends } = found;
  if (starts.length === 0) return commas_between(bytes, from, to) === (entry_before && entry_after ? 1 : 0);
  if (commas_between(bytes, from, starts[0]) !== (entry_before ? 1 : 0)) return false;
  for (let at = 1; at < starts.length; at += 1) if (commas_between(bytes, ends[at - 1], starts[at]) !== 1) return false;
  return commas_between(bytes, ends[ends.length - 1], to) === (entry_after ? 1 : 0);
}
