// The three store facts a tool needs before it can be submitted.
const REQUIRED_STORE_FIELDS: ReadonlyArray<{ key: string; label: string }> = [
  { key: "industry", label: "门店主要做什么生意" },
  { key: "city", label: "门店所在城市" },
  { key: "priceRange", label: "顾客一次消费的大致金额" },
];

/** The labels of the store fields whose value in the profile data is not a non-blank text. */
export function missingStoreFields(data: unknown): string[] {
  const fields = typeof data === "object" && data !== null ? (data as Record<string, unknown>) : {};
  return REQUIRED_STORE_FIELDS.filter(({ key }) => {
    const value = fields[key];
    return typeof value !== "string" || value.trim() === "";
  }).map(({ label }) => label);
}
