// The polls read the same records every few seconds, a result of 1 MiB twice per poll. A read whose
// reply has the same bytes as the last one of its path is neither decoded nor parsed again.

/** How many paths' last GET replies are kept to be recognised when they come again. */
const KEPT_READS = 8;

const utf8 = new TextDecoder();

function same_bytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.byteLength !== b.byteLength) return false;
  // Four bytes at a time: a 1 MiB reply is compared in well under a millisecond.
  const words = a.byteLength >> 2;
  const a_words = new Int32Array(a.buffer, a.byteOffset, words);
  const b_words = new Int32Array(b.buffer, b.byteOffset, words);
  for (let at = 0; at < words; at += 1) if (a_words[at] !== b_words[at]) return false;
  for (let at = words << 2; at < a.byteLength; at += 1) if (a[at] !== b[at]) return false;
  return true;
}

/** A reader of good GET replies that keeps the last bytes of each path with the value they parsed
 *  to, and gives that value again for the same bytes: no new objects, so the store sees no change. */
export function kept_reads() {
  const kept = new Map<string, { bytes: Uint8Array; value: unknown }>();
  return (path: string, bytes: Uint8Array): unknown => {
    const last = kept.get(path);
    // The native host hands an unchanged answer's bytes over as the very bytes it gave before.
    const same = last !== undefined && (last.bytes === bytes || same_bytes(last.bytes, bytes));
    const value = same ? last.value : JSON.parse(utf8.decode(bytes));
    kept.delete(path);
    kept.set(path, { bytes, value });
    if (kept.size > KEPT_READS) kept.delete(kept.keys().next().value as string);
    return value;
  };
}
