// Stands in for `extend` (the build aliases it here). Its only user, the Markdown processor, calls it
// as a deep copy: `extend(true, target, source)` copies and merges its settings and data. As the
// package does, plain objects and arrays are merged member by member into the target's own (or a
// new one), other values are taken as they are, and undefined members and `__proto__` are skipped.
type Members = Record<string, unknown>;

function is_plain(value: unknown): value is Members {
  if (typeof value !== "object" || value === null) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

export default function extend(deep: true, target: Members, ...sources: unknown[]): Members {
  for (const source of sources) {
    if (typeof source !== "object" || source === null) continue;
    for (const [key, value] of Object.entries(source)) {
      if (key === "__proto__" || value === undefined || value === target) continue;
      const current = target[key];
      if (Array.isArray(value))
        target[key] = extend(deep, (Array.isArray(current) ? current : []) as unknown[] & Members, value);
      else if (is_plain(value)) target[key] = extend(deep, is_plain(current) ? current : {}, value);
      else target[key] = value;
    }
  }
  return target;
}
