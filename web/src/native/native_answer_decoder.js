// The command bridge's fast reading of a `native_request`-style answer. The native core writes it as
// compact JSON whose body is one number per byte; JSON.parse of an 8 MiB body makes 8,388,608 numbers
// in one block and stalls the page for seconds. This reads that exact form straight into a Uint8Array,
// in slices that let other answers and timers run in between. A large answer reaches the bridge in
// pieces of text; they are read as one text without being joined (joining some 30 MB blocks the page).
//
// Plain script: the host embeds this text in the bridge it injects into the page (dropping `export`),
// and the interface's tests import it. It answers undefined for any text not in that exact form
// (canonical numbers 0-255, commas, no whitespace), and the bridge then parses the text as JSON as
// before, so nothing that JSON.parse would refuse is ever accepted here.
export async function decode_native_answer(text, pause) {
  const slice = 1 << 18;
  const head = '{"status":';
  const pieces = typeof text === "string" ? [text] : text;
  const length = pieces.reduce((sum, piece) => sum + piece.length, 0);
  const char_at = piece_reader(pieces);
  if (!starts_with(char_at, head, 0) || !starts_with(char_at, "]}", length - 2)) return undefined;
  let at = head.length;

  // The status: a JSON integer without sign, fraction or exponent.
  const status_start = at;
  if (char_at(at) === 48) at += 1;
  else while (is_digit(char_at(at))) at += 1;
  if (at === status_start || at - status_start > 3 || is_digit(char_at(at))) return undefined;
  const status = Number(slice_of(pieces, status_start, at));

  // The content type: a JSON string, read by JSON.parse itself once its closing quote is found.
  const type_head = ',"contentType":"';
  if (!starts_with(char_at, type_head, at)) return undefined;
  const type_start = at + type_head.length - 1;
  at = type_start + 1;
  for (;;) {
    const code = char_at(at);
    if (Number.isNaN(code)) return undefined;
    if (code === 34) break;
    at += code === 92 ? 2 : 1;
  }
  at += 1;
  let contentType;
  try {
    contentType = JSON.parse(slice_of(pieces, type_start, at));
  } catch {
    return undefined;
  }

  const bytes_head = ',"bytes":[';
  if (!starts_with(char_at, bytes_head, at)) return undefined;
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

// Reads the byte list's characters from `from` to `to` of one piece into `run`; false at anything
// but canonical numbers 0-255 and single commas. A synchronous loop of its own: the engine makes
// fast code of it, which it does not of the same loop inside the awaiting reader.
function read_bytes(piece, from, to, run) {
  const bytes = run.bytes;
  let { count, value, digits } = run;
  for (let index = from; index < to; index += 1) {
    const code = piece.charCodeAt(index);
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

// The character code at a position of the pieces' joined text (NaN past its end); fast when the
// positions asked for mostly move forward.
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
    return index < pieces.length ? pieces[index].charCodeAt(at - start) : NaN;
  };
}

function starts_with(char_at, word, at) {
  if (at < 0) return false;
  for (let offset = 0; offset < word.length; offset += 1) {
    if (char_at(at + offset) !== word.charCodeAt(offset)) return false;
  }
  return true;
}

// The joined text from `from` to `to`, built from the pieces it spans.
function slice_of(pieces, from, to) {
  let text = "";
  let start = 0;
  for (const piece of pieces) {
    const end = start + piece.length;
    if (end > from && start < to) text += piece.slice(Math.max(from - start, 0), Math.min(to, end) - start);
    start = end;
  }
  return text;
}
