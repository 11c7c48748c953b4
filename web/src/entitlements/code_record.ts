// Activation codes as every code list of the service gives them.
import { is_number, is_record, is_text } from "../native/reply_guards";

export interface CodeTerms {
  id: string;
  hint: string;
  tier: string;
  duration: number;
  unit: string;
  points: number;
}

/** One code of a list: its terms, and what the list adds read by `read_more`; undefined when it
 *  has no id or hint. */
export function read_code_record<More>(
  value: unknown,
  read_more: (record: Record<string, unknown>) => More,
): (CodeTerms & More) | undefined {
  if (!is_record(value) || !is_text(value.id) || !is_text(value.hint)) return undefined;
  return {
    id: value.id,
    hint: value.hint,
    tier: is_text(value.tier) ? value.tier : "",
    duration: is_number(value.duration) ? value.duration : 0,
    unit: is_text(value.unit) ? value.unit : "",
    points: is_number(value.points) ? value.points : 0,
    ...read_more(value),
  };
}
