// The first checks of every service reply reader: a reply is trusted only after its shape is read.

export function is_record(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function is_text(value: unknown): value is string {
  return typeof value === "string";
}

/** A number that is neither NaN nor infinite. */
export function is_number(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}
