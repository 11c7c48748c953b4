// The learning programme keeps Beijing time whatever the computer's zone: every time is shown in
// Asia/Shanghai and a typed coaching start is read as a Beijing wall-clock time.

const LOCAL_DATE_TIME = new Intl.DateTimeFormat("zh-CN", {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
  hourCycle: "h23",
});

function usable(time: number | null | undefined): time is number {
  return typeof time === "number" && Number.isFinite(time);
}

/** Date and time in the computer's own zone (the follow-up history keeps local time). */
export function formatLocalDateTime(time: number | null | undefined): string {
  return usable(time) ? LOCAL_DATE_TIME.format(time) : "";
}

const FIELD_TEXT = /^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2})(?::\d{2}(?:\.\d+)?)?$/;

/** A date-time field's text (date and minutes) read as Beijing time; null when it is no time. */
export function readBeijingInput(text: string): number | null {
  const match = FIELD_TEXT.exec(text.trim());
  if (!match) return null;
  const moment = Date.parse(match[1] + ":00+08:00");
  return Number.isFinite(moment) ? moment : null;
}
