// Replies read again and again (the polled account, task list, learning record) come back as new
// objects even when nothing changed. Keeping what is equal lets the store see "no change", so an
// unchanged poll notifies no one and re-renders nothing, and a changed one re-renders only the
// parts that hold the changed entries.

function is_plain_record(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/** `next`, with every part that equals the same part of `previous` replaced by the part of
 *  `previous`; `previous` itself when the two are equal throughout. Arrays and plain records are
 *  compared by content, anything else by identity. */
export function keep_unchanged<T>(previous: unknown, next: T): T {
  if (Object.is(previous, next)) return next;
  if (Array.isArray(previous) && Array.isArray(next)) return keep_unchanged_items(previous, next) as T;
  if (!(is_plain_record(previous) && is_plain_record(next))) return next;
  const before = previous as Record<string, unknown>;
  const after = next as Record<string, unknown>;
  const keys = Object.keys(after);
  const merged = {} as Record<string, unknown>;
  let same = keys.length === Object.keys(before).length;
  for (const key of keys) {
    const kept = keep_unchanged(before[key], after[key]);
    merged[key] = kept;
    if (!Object.is(kept, before[key]) || !Object.hasOwn(before, key)) same = false;
  }
  return (same ? previous : merged) as T;
}

// Items by their index, not by key names: a polled list of 50,000 tasks is compared in milliseconds.
function keep_unchanged_items(before: unknown[], after: unknown[]): unknown[] {
  let same = before.length === after.length;
  const merged = after.map((item, at) => {
    const kept = at < before.length ? keep_unchanged(before[at], item) : item;
    if (at >= before.length || !Object.is(kept, before[at])) same = false;
    return kept;
  });
  return same ? before : merged;
}

/** The fields of `change` that differ from `current`, each keeping what is unchanged inside it;
 *  empty when nothing changed, so the store sees no change at all. */
export function changed_fields<S extends object>(current: S, change: Partial<S>): Partial<S> {
  const changed: Partial<S> = {};
  for (const key of Object.keys(change) as Array<keyof S>) {
    const kept = keep_unchanged(current[key], change[key]);
    if (!Object.is(kept, current[key])) changed[key] = kept as S[keyof S];
  }
  return changed;
}
