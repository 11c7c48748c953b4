// A service body read as JSON the way the native core reads it, so the page never finds a code or a
// record in a body the core took for no JSON: bytes that are not UTF-8, an escape of half a surrogate
// pair, or a number too large for a double make the whole body unreadable. A byte order mark at the
// start is passed over, as the core passes it over.

const strict_utf8 = new TextDecoder("utf-8", { fatal: true });

// Half a surrogate pair in a text decoded from UTF-8 can only come from a `\u` escape of one, and a
// number beyond a double's range is written with an exponent or with at least 309 digits: a body
// with neither (most bodies) is not walked.
const SURROGATE_ESCAPE = /\\u[dD][89a-fA-F]/;
const NUMBER_WITH_EXPONENT_OR_LONG = /\d[eE][+-]?\d|\d{309}/;
const HALF_PAIR = /\p{Cs}/u;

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
  const value: unknown = JSON.parse(text);
  const strings = SURROGATE_ESCAPE.test(text);
  const numbers = NUMBER_WITH_EXPONENT_OR_LONG.test(text);
  if ((strings || numbers) && !core_readable(value, strings, numbers)) throw new SyntaxError(TEXT_NOT_JSON);
  return value;
}

// Walks the value without recursion (a body may nest as deep as JSON.parse goes): no text or key
// with half a surrogate pair when `strings`, no number that overflowed when `numbers`.
function core_readable(root: unknown, strings: boolean, numbers: boolean): boolean {
  const pending: unknown[] = [root];
  while (pending.length > 0) {
    const value = pending.pop();
    if (typeof value === "string") {
      if (strings && HALF_PAIR.test(value)) return false;
    } else if (typeof value === "number") {
      if (numbers && !Number.isFinite(value)) return false;
    } else if (Array.isArray(value)) {
      for (const item of value) pending.push(item);
    } else if (typeof value === "object" && value !== null) {
      for (const [key, item] of Object.entries(value)) {
        if (strings && HALF_PAIR.test(key)) return false;
        pending.push(item);
      }
    }
  }
  return true;
}
