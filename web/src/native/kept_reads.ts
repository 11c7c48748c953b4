// The polls read the same records every few seconds: a result of 1 MiB twice per poll, a task list of
// thousands of entries. A read whose reply has the same bytes as the last one of its path is neither
// decoded nor parsed again; a large list that changed in a few entries is parsed in those alone.
import { array_entries, type ArrayEntries } from "./array_entries";
import { common_start } from "./byte_runs";
import { read_changed_array } from "./changed_array";
import { parse_service_json } from "./service_json";

/** How many paths' last GET replies are kept to be recognised when they come again. */
const KEPT_READS = 8;
/** Below this size a changed reply is parsed whole: finding what changed would cost more. */
const PARTLY_READ_BYTES = 64 * 1024;

// A reply read, and where its entries lie once looked for, when it is an array.
type Read = { bytes: Uint8Array; value: unknown; entries?: ArrayEntries };

function read_whole(bytes: Uint8Array): Read {
  return { bytes, value: parse_service_json(bytes) };
}

// A changed reply, read against the last one when both are large lists; its entries are looked for
// in the last one the first time they are needed.
function read_changed(last: Read, bytes: Uint8Array): Read {
  if (bytes.length < PARTLY_READ_BYTES || !Array.isArray(last.value)) return read_whole(bytes);
  if (last.entries === undefined) {
    const found = array_entries(last.bytes);
    if (found?.starts.length !== last.value.length) return read_whole(bytes);
    last.entries = found;
  }
  return (
    read_changed_array({ bytes: last.bytes, value: last.value, entries: last.entries }, bytes) ?? read_whole(bytes)
  );
}

/** A reader of good GET replies that keeps the last bytes of each path with the value they parsed
 *  to, and gives that value again for the same bytes: no new objects, so the store sees no change. */
export function kept_reads() {
  const kept = new Map<string, Read>();
  return (path: string, bytes: Uint8Array): unknown => {
    const last = kept.get(path);
    let read: Read;
    if (last === undefined) read = read_whole(bytes);
    // The native host hands an unchanged answer's bytes over as the very bytes it gave before.
    else if (last.bytes === bytes) read = last;
    else if (last.bytes.length === bytes.length && common_start(last.bytes, bytes) === bytes.length) read = last;
    else read = read_changed(last, bytes);
    kept.delete(path);
    kept.set(path, read);
    if (kept.size > KEPT_READS) kept.delete(kept.keys().next().value as string);
    return read.value;
  };
}
