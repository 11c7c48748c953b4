// A large list polled again differs from the last reply in a few entries: the new reply is read in
// those entries alone, and every other entry is the very value read before, so the readers and views
// after it see only the changed entries as new. What comes out is exactly what JSON.parse makes of
// the whole text: an entry is kept only when its bytes are those of an entry read before, every other
// entry is parsed, and between entries lie one comma and blanks.
import { array_brackets, entries_between, separated, type ArrayEntries } from "./array_entries";
import { common_end, common_start, same_stretch } from "./byte_runs";
import { parse_service_text, service_text } from "./service_json";

/** An array reply read: its bytes, its value and where each entry lies in the bytes. */
export type ReadArray = { bytes: Uint8Array; value: unknown[]; entries: ArrayEntries };

// How many of the ascending offsets are below `limit`.
function count_below(offsets: Int32Array, limit: number): number {
  let low = 0;
  let high = offsets.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle] < limit) low = middle + 1;
    else high = middle;
  }
  return low;
}

function joined(head: Int32Array, middle: Int32Array, tail: Int32Array, shift: number): Int32Array {
  const all = new Int32Array(head.length + middle.length + tail.length);
  all.set(head);
  all.set(middle, head.length);
  for (let at = 0; at < tail.length; at += 1) all[head.length + middle.length + at] = tail[at] + shift;
  return all;
}

/** The new reply read against the last, or undefined when it is better parsed whole (it is no array,
 *  or most of it changed) or cannot be read so (JSON.parse then says what is wrong with it). */
export function read_changed_array(last: ReadArray, bytes: Uint8Array): ReadArray | undefined {
  const { bytes: before, value: old, entries } = last;
  const brackets = array_brackets(bytes);
  if (brackets === undefined) return undefined;
  // The entries before the first differing byte and after the last are kept as they are; only those
  // with the same bytes on both sides too, so a number that grew at its edge is read again.
  const start = common_start(before, bytes);
  const end = common_end(before, bytes, Math.min(before.length, bytes.length) - start);
  const head = count_below(entries.ends, start);
  const tail_from = count_below(entries.starts, before.length - end + 1);
  const shift = bytes.length - before.length;
  const from = head > 0 ? entries.ends[head - 1] : brackets.open + 1;
  const to = tail_from < old.length ? entries.starts[tail_from] + shift : brackets.close;
  const found = from <= to ? entries_between(bytes, from, to) : undefined;
  if (found === undefined || !separated(bytes, { from, to, found }, head > 0, tail_from < old.length)) return undefined;

  // Between them, each entry is matched with the entry read before at its place: all of them when the
  // count is the same, else those at the stretch's two ends up to the first that differs.
  const count = found.starts.length;
  const old_count = tail_from - head;
  const values: unknown[] = new Array<unknown>(count);
  const matched = new Uint8Array(count);
  const match = (at: number, old_at: number) => {
    const same = same_stretch(
      bytes,
      found.starts[at],
      found.ends[at],
      before,
      entries.starts[old_at],
      entries.ends[old_at],
    );
    if (same) {
      values[at] = old[old_at];
      matched[at] = 1;
    }
    return same;
  };
  if (count === old_count) {
    for (let at = 0; at < count; at += 1) match(at, head + at);
  } else {
    let lead = 0;
    while (lead < Math.min(count, old_count) && match(lead, head + lead)) lead += 1;
    let trail = 0;
    while (trail < Math.min(count, old_count) - lead && match(count - 1 - trail, tail_from - 1 - trail)) trail += 1;
  }
  let unmatched_bytes = 0;
  for (let at = 0; at < count; at += 1) if (!matched[at]) unmatched_bytes += found.ends[at] - found.starts[at];
  if (unmatched_bytes > bytes.length / 2) return undefined;
  for (let at = 0; at < count; at += 1) {
    if (!matched[at]) values[at] = parse_service_text(service_text(bytes.subarray(found.starts[at], found.ends[at])));
  }

  return {
    bytes,
    value: old.slice(0, head).concat(values, old.slice(tail_from)),
    entries: {
      starts: joined(entries.starts.subarray(0, head), found.starts, entries.starts.subarray(tail_from), shift),
      ends: joined(entries.ends.subarray(0, head), found.ends, entries.ends.subarray(tail_from), shift),
    },
  };
}
