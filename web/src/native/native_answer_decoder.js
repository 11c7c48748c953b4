// The command bridge's reading of the core's answers. A `native_request`-style answer is compact JSON
// whose body is one number per byte; JSON.parse of a large body makes a number per byte in one block
// and stalls the page. The decoder reads that exact form straight into a Uint8Array, in slices that
// let other answers and timers run in between. A large reply does not come in that form: it reaches
// the bridge as its head and pieces of its body's own bytes, which are only joined.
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
// whose bytes `read_piece(token)` gives a piece at a time (undefined when there is no more). A large
// text is JSON; a large reply's marker carries its head as well (its answer form up to the body), and
// its bytes are the body. A reply with the digest of one read before is given that value again at
// once, and its token is let go unread with `release(token)`: a poll of an unchanged result costs
// nothing but its marker. A small answer with the same text as one decoded before is given that value
// again too, so a poll of an unchanged record makes no new body. Each caller gets an object of its
// own; the body's bytes are shared and read only, never written.
export function native_answer_reader({ read_piece, release, pause, broken }) {
  // Digest -> the reply read (its promise, so a second marker that comes while the first is still read
  // waits for it), least recently used first; a read that gave nothing is dropped.
  const kept = new Map();
  const use = (digest, reading) => keep(kept, KEPT_LARGE_ANSWERS, digest, reading);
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

  const read_reply = async (marker) => {
    const known = kept.get(marker.digest);
    if (known !== undefined) {
      use(marker.digest, known);
      const reply = await known;
      if (reply !== undefined) {
        release(marker.token);
        return { ...reply };
      }
    }
    const reading = read_pieces(marker).then(
      (pieces) => reply_of(marker.head, pieces, marker.size),
      () => undefined,
    );
    use(marker.digest, reading);
    const reply = await reading;
    if (reply === undefined) {
      if (kept.get(marker.digest) === reading) kept.delete(marker.digest);
      throw new Error(broken);
    }
    return { ...reply };
  };

  const read_large = async (marker) =>
    marker.head === undefined ? JSON.parse(text_of(await read_pieces(marker))) : read_reply(marker);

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

// The reply a head and the pieces of its body stand for; undefined when the head is not the answer
// form's.
function reply_of(head, pieces, size) {
  let read;
  try {
    read = JSON.parse(head + "]}");
  } catch {
    return undefined;
  }
  if (typeof read !== "object" || read === null) return undefined;
  const { status, contentType } = read;
  if (typeof status !== "number" || typeof contentType !== "string") return undefined;
  // A body of one piece is that piece, which nothing else holds; more are joined once.
  let bytes = pieces[0] ?? new Uint8Array(0);
  if (pieces.length > 1) {
    bytes = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
  }
  return { status, contentType, bytes };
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

// The answer read into a Uint8Array body, or undefined when it is not in the exact form.
export async function decode_native_answer(answer, pause) {
  const slice = 1 << 18;
  const head = '{"status":';
  const text = utf8_encoder.encode(answer);
  const length = text.length;
  if (!starts_with(text, head, 0) || !starts_with(text, "]}", length - 2)) return undefined;
  let at = head.length;

  // The status: a JSON integer without sign, fraction or exponent.
  const status_start = at;
  if (text[at] === 48) at += 1;
  else while (is_digit(text[at])) at += 1;
  if (at === status_start || at - status_start > 3 || is_digit(text[at])) return undefined;
  const status = Number(utf8_decoder.decode(text.subarray(status_start, at)));

  // The content type: a JSON string, read by JSON.parse itself once its closing quote is found. A
  // quote or backslash byte is never part of a longer UTF-8 character, so the bytes are searched as
  // they are.
  const type_head = ',"contentType":"';
  if (!starts_with(text, type_head, at)) return undefined;
  const type_start = at + type_head.length - 1;
  at = type_start + 1;
  for (;;) {
    const code = text[at];
    if (code === undefined) return undefined;
    if (code === 34) break;
    at += code === 92 ? 2 : 1;
  }
  at += 1;
  let contentType;
  try {
    contentType = JSON.parse(utf8_decoder.decode(text.subarray(type_start, at)));
  } catch {
    return undefined;
  }

  const bytes_head = ',"bytes":[';
  if (!starts_with(text, bytes_head, at)) return undefined;
  at += bytes_head.length;
  const end = length - 2;
  // Each byte takes at least two characters ("7,") but the last; the body is handed over as a view
  // of this buffer, not copied again.
  const bytes = new Uint8Array((end - at + 1) >> 1);
  const run = { bytes, count: 0, value: 0, digits: 0 };
  while (at < end) {
    const stop = Math.min(end, at + slice);
    if (!read_bytes(text, at, stop, run)) return undefined;
    at = stop;
    if (at < end) await pause();
  }
  if (run.digits !== 0) {
    bytes[run.count] = run.value;
    run.count += 1;
  } else if (run.count !== 0) {
    return undefined;
  }
  return { status, contentType, bytes: bytes.subarray(0, run.count) };
}

// Reads the byte list from `from` to `to` of the text into `run`; false at anything but canonical
// numbers 0-255 and single commas. A synchronous loop of its own: the engine makes fast code of it,
// which it does not of the same loop inside the awaiting reader.
function read_bytes(text, from, to, run) {
  const bytes = run.bytes;
  let { count, value, digits } = run;
  for (let index = from; index < to; index += 1) {
    const code = text[index];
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

// Whether the bytes at `at` are the ASCII word's.
function starts_with(text, word, at) {
  if (at < 0) return false;
  for (let offset = 0; offset < word.length; offset += 1) {
    if (text[at + offset] !== word.charCodeAt(offset)) return false;
  }
  return true;
}
