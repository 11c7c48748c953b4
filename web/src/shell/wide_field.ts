export interface WideFieldCandidate {
  type?: string;
  name?: string;
}

const WIDE_TYPES = new Set([
  "textarea",
  "datalist",
  "account-reference",
  "video-reference",
  "data-table",
  "conversion-data",
  "audience-data",
  "competitor-data",
]);

/** Whether a tool-form field takes the full row. */
export function is_wide_field(field: WideFieldCandidate): boolean {
  return (field.type !== undefined && WIDE_TYPES.has(field.type)) || field.name === "accountLink";
}
