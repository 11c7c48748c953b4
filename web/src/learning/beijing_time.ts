// The learning programme keeps Beijing time whatever the computer's zone: every time is shown in
// Asia/Shanghai and a typed coaching start is read as a Beijing wall-clock time.

const BEIJING = "Asia/Shanghai";

const DATE_TIME = new Intl.DateTimeFormat("zh-CN", {
  timeZone: BEIJING,
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
  // h23, not hour12: false, so midnight reads 00 and never 24.
  hourCycle: "h23",
});

const DATE = new Intl.DateTimeFormat("zh-CN", {
  timeZone: BEIJING,
  year: "numeric",
  month: "numeric",
  day: "numeric",
});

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

/** Date and time in Beijing time, zh-CN form with a 24-hour clock; empty for a missing time. */
export function formatBeijingTime(time: number | null | undefined): string {
  return usable(time) ? DATE_TIME.format(time) : "";
}

/** The Beijing calendar date alone, zh-CN form; empty for a missing time. */
export function formatBeijingDate(time: number | null | undefined): string {
  return usable(time) ? DATE.format(time) : "";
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
