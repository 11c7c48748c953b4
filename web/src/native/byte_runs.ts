// How far two byte strings run alike, from their start and from their end: where a reply polled
// again differs from the last one.

// Where `view`'s bytes end in its buffer.
const end_in_buffer = (view: Uint8Array) => view.byteOffset + view.length;

// `b`, copied when it must be (one fast copy) so that its byte at `b_at` falls on a word boundary
// exactly when `a`'s at `a_at` does: two views are compared four bytes at a time only so.
function aligned_with(a: Uint8Array, a_at: number, b: Uint8Array, b_at: number): Uint8Array {
  const offset = (((a.byteOffset + a_at - b_at) % 4) + 4) % 4;
  if (b.byteOffset % 4 === offset) return b;
  const copy = new Uint8Array(b.length + offset);
  copy.set(b, offset);
  return copy.subarray(offset);
}

/** How many bytes `a` and `b` share from their start. */
export function common_start(a: Uint8Array, b_given: Uint8Array): number {
  const limit = Math.min(a.length, b_given.length);
  const b = aligned_with(a, 0, b_given, 0);
  let length = 0;
  const bytewise = (most: number) => {
    while (length < most && a[length] === b[length]) length += 1;
  };
  const loose = (4 - (a.byteOffset % 4)) % 4;
  bytewise(Math.min(limit, loose));
  if (length === loose) {
    const words = (limit - length) >> 2;
    const a_words = new Int32Array(a.buffer, a.byteOffset + length, words);
    const b_words = new Int32Array(b.buffer, b.byteOffset + length, words);
    let same = 0;
    while (same < words && a_words[same] === b_words[same]) same += 1;
    length += 4 * same;
  }
  bytewise(limit);
  return length;
}

/** How many bytes `a` and `b` share from their end, at most `limit`. */
export function common_end(a: Uint8Array, b_given: Uint8Array, limit: number): number {
  const b = aligned_with(a, a.length, b_given, b_given.length);
  let length = 0;
  const bytewise = (most: number) => {
    while (length < most && a[a.length - 1 - length] === b[b.length - 1 - length]) length += 1;
  };
  const loose = end_in_buffer(a) % 4;
  bytewise(Math.min(limit, loose));
  if (length === loose) {
    const words = (limit - length) >> 2;
    const a_words = new Int32Array(a.buffer, end_in_buffer(a) - length - 4 * words, words);
    const b_words = new Int32Array(b.buffer, end_in_buffer(b) - length - 4 * words, words);
    let same = 0;
    while (same < words && a_words[words - 1 - same] === b_words[words - 1 - same]) same += 1;
    length += 4 * same;
  }
  bytewise(limit);
  return length;
}

/** Whether the bytes of `a` from `a_from` to `a_to` are those of `b` from `b_from` to `b_to`. */
export function same_stretch(a: Uint8Array, a_from: number, a_to: number, b: Uint8Array, b_from: number, b_to: number) {
  if (a_to - a_from !== b_to - b_from) return false;
  for (let at = 0; at < a_to - a_from; at += 1) if (a[a_from + at] !== b[b_from + at]) return false;
  return true;
}
