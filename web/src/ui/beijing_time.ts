// The learning programme keeps Beijing time whatever the computer's zone: every time is shown in
// Asia/Shanghai (formatting.ts) and a typed coaching start is read as a Beijing wall-clock time.

const FIELD_TEXT = /^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2})(?::\d{2}(?:\.\d+)?)?$/;

/** A date-time field's text (date and minutes) read as Beijing time; null when it is no time. */
export function readBeijingInput(text: string): number | null {
  const match = FIELD_TEXT.exec(text.trim());
  if (!match) return null;
  const moment = Date.parse(match[1] + ":00+08:00");
  return Number.isFinite(moment) ? moment : null;
}
