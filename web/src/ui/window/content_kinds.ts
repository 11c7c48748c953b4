import type { Estimate } from "./item_window";

// What each kind of content drawn near the view takes: its estimate until measured, and from what
// size on only the part near the view is drawn.

/** A Markdown text's units: a text longer than `from_chars` keeps only the units near the view drawn. */
export const TEXT_UNITS = {
  estimate: { line: 0, per_char: 0.8 } satisfies Estimate,
  from_chars: 50_000,
};

/** A list of service entries: more entries than `from_items`, or more characters than `from_chars`,
 *  draws only those near the view. */
export const SERVICE_ENTRIES = {
  estimate: { line: 28, per_char: 0.6 } satisfies Estimate,
  from_items: 100,
  from_chars: 20_000,
};
