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
  const arrays = Array.isArray(previous) && Array.isArray(next);
  if (!arrays && !(is_plain_record(previous) && is_plain_record(next))) return next;
  const before = previous as Record<string, unknown>;
  const after = next as Record<string, unknown>;
  const keys = Object.keys(after);
  const merged = (arrays ? [] : {}) as Record<string, unknown>;
  let same = keys.length === Object.keys(before).length;
  for (const key of keys) {
    const kept = keep_unchanged(before[key], after[key]);
    merged[key] = kept;
    if (!Object.is(kept, before[key]) || !Object.hasOwn(before, key)) same = false;
  }
  return (same ? previous : merged) as T;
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
