// A service body read as JSON the way the native core reads it, so the page never finds a code or a
// record in a body the core took for no JSON: bytes that are not UTF-8, or a number too large for a
// double, make the whole body unreadable. An escape of half a surrogate pair (a text cut inside an
// escaped character) is read as U+FFFD, as the core reads it: the broken character costs itself alone.
// A byte order mark at the start is passed over, as the core passes it over.

const strict_utf8 = new TextDecoder("utf-8", { fatal: true });

// Half a surrogate pair in a text decoded from UTF-8 can only come from a `\u` escape of one, and a
// number beyond a double's range is written with an exponent or with at least 309 digits: a body
// with neither (most bodies) is neither mended nor walked.
const SURROGATE_ESCAPE = /\\u[dD][89a-fA-F]/;
const NUMBER_WITH_EXPONENT_OR_LONG = /\d[eE][+-]?\d|\d{309}/;

// Escaped reverse solidi, so that none is taken for an escape's start; then a surrogate pair; then an
// escape of half a pair, the only match written anew.
const ESCAPED_SOLIDI_PAIR_OR_HALF =
  /(?:\\\\)+|\\u[dD][89abAB][0-9a-fA-F]{2}\\u[dD][c-fC-F][0-9a-fA-F]{2}|\\u[dD][89a-fA-F][0-9a-fA-F]{2}/g;
const HALF_PAIR_ESCAPE_LENGTH = 6;
const REPLACEMENT_ESCAPE = "\\ufffd";

const TEXT_NOT_JSON = "service body is not JSON";

/** The bytes decoded as UTF-8 (throwing at any malformed sequence), the text before it is parsed. */
export function service_text(bytes: Uint8Array): string {
  return strict_utf8.decode(bytes);
}

/** The body as JSON; throws a SyntaxError for a body the native core would not read. */
export function parse_service_json(bytes: Uint8Array): unknown {
  return parse_service_text(service_text(bytes));
}

/** A body's text (as `service_text` gives it) parsed as the native core parses it. */
export function parse_service_text(text: string): unknown {
  const value: unknown = JSON.parse(SURROGATE_ESCAPE.test(text) ? with_half_pairs_replaced(text) : text);
  if (NUMBER_WITH_EXPONENT_OR_LONG.test(text) && !numbers_finite(value)) throw new SyntaxError(TEXT_NOT_JSON);
  return value;
}

// The text with each escape of half a surrogate pair written as U+FFFD's; only hexadecimal digits
// change, so a text that is not JSON stays not JSON.
function with_half_pairs_replaced(text: string): string {
  return text.replace(ESCAPED_SOLIDI_PAIR_OR_HALF, (escape) =>
    escape.length === HALF_PAIR_ESCAPE_LENGTH && escape[1] === "u" ? REPLACEMENT_ESCAPE : escape,
  );
}

// Walks the value without recursion (a body may nest as deep as JSON.parse goes): no number that
// overflowed.
function numbers_finite(root: unknown): boolean {
  const pending: unknown[] = [root];
  while (pending.length > 0) {
    const value = pending.pop();
    if (typeof value === "number") {
      if (!Number.isFinite(value)) return false;
    } else if (Array.isArray(value)) {
      for (const item of value) pending.push(item);
    } else if (typeof value === "object" && value !== null) {
      for (const item of Object.values(value)) pending.push(item);
    }
  }
  return true;
}
