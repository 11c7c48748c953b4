// The command bridge's reading of the core's answers. A `native_request`-style answer is compact JSON
// whose body is one number per byte; JSON.parse of an 8 MiB body makes 8,388,608 numbers in one block
// and stalls the page for seconds. The decoder reads that exact form straight into a Uint8Array, in
// slices that let other answers and timers run in between. A large answer reaches the bridge as pieces
// of bytes; the digits are read from them as they are, without making text or joining them.
//
// Plain script: the host embeds this text in the bridge it injects into the page (dropping `export`),
// and the interface's tests import it. The decoder answers undefined for any answer not in that exact
// form (canonical numbers 0-255, commas, no whitespace), and the answer is then parsed as JSON text as
// before, so nothing that JSON.parse would refuse is ever accepted here.

/* global TextDecoder, TextEncoder -- the page's own, where this script runs */

// How many decoded large answers are kept to be known again by their digest: the open result's two
// polled reads, and room for a third.
const KEPT_LARGE_ANSWERS = 4;
// How many small answers are kept to be known again by their text: the shell's polls and a view's.
// Only texts up to this length: a longer one is rare, and would be compared and held in full.
const KEPT_SMALL_ANSWERS = 8;
const KEPT_SMALL_ANSWER_LENGTH = 64 * 1024;

// Made once: neither keeps anything between its uses here.
const utf8_encoder = new TextEncoder();
const utf8_decoder = new TextDecoder();

// The reader of the core's answers: a text, or the marker {token, size, digest} of a large answer,
// whose bytes `read_piece(token)` gives a piece at a time (undefined when there is no more). An
// answer with the digest of one decoded before is given that value again at once, and its token is
// let go unread with `release(token)`: a poll of an unchanged result costs nothing but its marker.
// A small answer with the same text as one decoded before is given that value again too, so a poll
// of an unchanged record makes no new body. Each caller gets an object of its own; the body's bytes
// are shared and read only, never written.
export function native_answer_reader({ read_piece, release, pause, broken }) {
  // Digest -> the decoding (its promise, so a second marker that comes while the first is still read
  // waits for it), least recently used first; a decoding that gave nothing is dropped.
  const kept = new Map();
  const use = (digest, decoding) => keep(kept, KEPT_LARGE_ANSWERS, digest, decoding);
  // Text -> its decoding, least recently used first; only answers in the exact form.
  const kept_small = new Map();

  const read_pieces = async (marker) => {
    try {
      const pieces = [];
      let received = 0;
      while (received < marker.size) {
        const piece = await read_piece(marker.token);
        if (piece === undefined || piece.length === 0) break;
        received += piece.length;
        pieces.push(piece);
      }
      if (received === marker.size) return pieces;
    } catch {
      // Answered below, as an answer that did not arrive whole.
    }
    throw new Error(broken);
  };

  const read_large = async (marker) => {
    const known = kept.get(marker.digest);
    if (known !== undefined) {
      use(marker.digest, known);
      const decoded = await known;
      if (decoded !== undefined) {
        release(marker.token);
        return { ...decoded };
      }
    }
    const pieces = read_pieces(marker);
    const decoding = pieces.then(
      (read) => decode_native_answer(read, pause),
      () => undefined,
    );
    use(marker.digest, decoding);
    const decoded = await decoding;
    if (decoded === undefined && kept.get(marker.digest) === decoding) kept.delete(marker.digest);
    return decoded === undefined ? JSON.parse(text_of(await pieces)) : { ...decoded };
  };

  const read_small = async (answer) => {
    const known = kept_small.get(answer);
    if (known !== undefined) {
      keep(kept_small, KEPT_SMALL_ANSWERS, answer, known);
      return { ...known };
    }
    const decoded = await decode_native_answer(answer, pause);
    if (decoded === undefined) return JSON.parse(answer);
    if (answer.length <= KEPT_SMALL_ANSWER_LENGTH) keep(kept_small, KEPT_SMALL_ANSWERS, answer, decoded);
    return { ...decoded };
  };

  return async (answer) => (typeof answer === "string" ? read_small(answer) : read_large(answer));
}

// Puts `key` last in the map (the most recently used) and drops the least recently used beyond `limit`.
function keep(map, limit, key, value) {
  map.delete(key);
  map.set(key, value);
  if (map.size > limit) map.delete(map.keys().next().value);
}

// The pieces' bytes as one text (UTF-8, as a fetched body is read).
function text_of(pieces) {
  const decoder = new TextDecoder();
  return pieces.map((piece, at) => decoder.decode(piece, { stream: at < pieces.length - 1 })).join("");
}

// The answer read into a Uint8Array body, or undefined when it is not in the exact form. It comes as
// a text, or as pieces of its UTF-8 bytes read as if joined.
export async function decode_native_answer(answer, pause) {
  const slice = 1 << 18;
  const head = '{"status":';
  const pieces = typeof answer === "string" ? [utf8_encoder.encode(answer)] : answer;
  const length = pieces.reduce((sum, piece) => sum + piece.length, 0);
  const byte_at = piece_reader(pieces);
  if (!starts_with(byte_at, head, 0) || !starts_with(byte_at, "]}", length - 2)) return undefined;
  let at = head.length;

  // The status: a JSON integer without sign, fraction or exponent.
  const status_start = at;
  if (byte_at(at) === 48) at += 1;
  else while (is_digit(byte_at(at))) at += 1;
  if (at === status_start || at - status_start > 3 || is_digit(byte_at(at))) return undefined;
  const status = Number(text_between(pieces, status_start, at));

  // The content type: a JSON string, read by JSON.parse itself once its closing quote is found. A
  // quote or backslash byte is never part of a longer UTF-8 character, so the bytes are searched as
  // they are.
  const type_head = ',"contentType":"';
  if (!starts_with(byte_at, type_head, at)) return undefined;
  const type_start = at + type_head.length - 1;
  at = type_start + 1;
  for (;;) {
    const code = byte_at(at);
    if (Number.isNaN(code)) return undefined;
    if (code === 34) break;
    at += code === 92 ? 2 : 1;
  }
  at += 1;
  let contentType;
  try {
    contentType = JSON.parse(text_between(pieces, type_start, at));
  } catch {
    return undefined;
  }

  const bytes_head = ',"bytes":[';
  if (!starts_with(byte_at, bytes_head, at)) return undefined;
  at += bytes_head.length;
  const end = length - 2;
  // Each byte takes at least two characters ("7,") but the last; the body is handed over as a view
  // of this buffer, not copied again.
  const bytes = new Uint8Array((end - at + 1) >> 1);
  // The number being read is carried across the seams between pieces.
  const run = { bytes, count: 0, value: 0, digits: 0 };
  let budget = slice;
  let piece_start = 0;
  for (const piece of pieces) {
    let index = Math.max(at - piece_start, 0);
    const piece_end = Math.min(end - piece_start, piece.length);
    while (index < piece_end) {
      const stop = Math.min(piece_end, index + budget);
      if (!read_bytes(piece, index, stop, run)) return undefined;
      budget -= stop - index;
      index = stop;
      if (budget === 0) {
        await pause();
        budget = slice;
      }
    }
    piece_start += piece.length;
    if (piece_start >= end) break;
  }
  if (run.digits !== 0) {
    bytes[run.count] = run.value;
    run.count += 1;
  } else if (end > at) {
    return undefined;
  }
  return { status, contentType, bytes: bytes.subarray(0, run.count) };
}

// Reads the byte list from `from` to `to` of one piece into `run`; false at anything but canonical
// numbers 0-255 and single commas. A synchronous loop of its own: the engine makes fast code of it,
// which it does not of the same loop inside the awaiting reader.
function read_bytes(piece, from, to, run) {
  const bytes = run.bytes;
  let { count, value, digits } = run;
  for (let index = from; index < to; index += 1) {
    const code = piece[index];
    if (code === 44) {
      if (digits === 0) return false;
      bytes[count] = value;
      count += 1;
      value = 0;
      digits = 0;
    } else if (code >= 48 && code <= 57) {
      // No leading zero, nothing above 255 (which also keeps a number to three digits).
      if (digits !== 0 && value === 0) return false;
      value = value * 10 + code - 48;
      digits += 1;
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  run.count = count;
  run.value = value;
  run.digits = digits;
  return true;
}

function is_digit(code) {
  return code >= 48 && code <= 57;
}

// The byte at a position of the pieces joined (NaN past their end); fast when the positions asked for
// mostly move forward.
function piece_reader(pieces) {
  let index = 0;
  let start = 0;
  return (at) => {
    if (at < start) {
      index = 0;
      start = 0;
    }
    while (index < pieces.length && at >= start + pieces[index].length) {
      start += pieces[index].length;
      index += 1;
    }
    return index < pieces.length ? pieces[index][at - start] : NaN;
  };
}

// Whether the bytes at `at` are the ASCII word's.
function starts_with(byte_at, word, at) {
  if (at < 0) return false;
  for (let offset = 0; offset < word.length; offset += 1) {
    if (byte_at(at + offset) !== word.charCodeAt(offset)) return false;
  }
  return true;
}

// The bytes from `from` to `to` of the pieces joined, as UTF-8 text (a character cut between two
// pieces is joined first).
function text_between(pieces, from, to) {
  const bytes = new Uint8Array(to - from);
  let start = 0;
  for (const piece of pieces) {
    const end = start + piece.length;
    if (end > from && start < to) {
      bytes.set(piece.subarray(Math.max(from - start, 0), Math.min(to, end) - start), Math.max(start - from, 0));
    }
    start = end;
  }
  return utf8_decoder.decode(bytes);
}
