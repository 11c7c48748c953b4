// Times and course labels as the result, learning and class pages show them.
const BEIJING = "Asia/Shanghai";

// Date and time to the second, 24-hour clock: in Beijing time, or in the computer's own zone.
const DATE_TIME_PARTS: Intl.DateTimeFormatOptions = {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
  hourCycle: "h23",
};
const date_time = new Intl.DateTimeFormat("zh-CN", { ...DATE_TIME_PARTS, timeZone: BEIJING });
const local_date_time = new Intl.DateTimeFormat("zh-CN", DATE_TIME_PARTS);
const date_only = new Intl.DateTimeFormat("zh-CN", {
  timeZone: BEIJING,
  year: "numeric",
  month: "numeric",
  day: "numeric",
});
const version_time = new Intl.DateTimeFormat("zh-CN", {
  timeZone: BEIJING,
  dateStyle: "short",
  timeStyle: "medium",
  hourCycle: "h23",
});
const local_time = new Intl.DateTimeFormat("zh-CN", {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

function usable(time: unknown): time is number {
  return typeof time === "number" && Number.isFinite(time);
}

/** Date and time in Beijing time, zh-CN form with a 24-hour clock; empty for a missing time. */
export function formatBeijingTime(time: number | null | undefined): string {
  return usable(time) ? date_time.format(time) : "";
}

/** Date and time in the computer's own zone (the follow-up history keeps local time). */
export function formatLocalDateTime(time: number | null | undefined): string {
  return usable(time) ? local_date_time.format(time) : "";
}

/** The Beijing calendar date alone, zh-CN form; empty for a missing time. */
export function formatBeijingDate(time: number | null | undefined): string {
  return usable(time) ? date_only.format(time) : "";
}

/** A version's creation time: short date, medium time, Beijing time. */
export function format_version_time(time: unknown): string {
  return usable(time) ? version_time.format(time) + "（北京时间）" : "";
}

/** A history entry's creation time in the computer's own time zone. */
export function format_local_time(time: unknown): string {
  return usable(time) ? local_time.format(time) : "";
}

export type Enrollment = { id: string; title?: unknown; starts?: unknown; display_marker?: unknown };

/** One line naming an enrolment: title, start date in Beijing time, "#" marker. */
export function courseLabel(enrollment: Enrollment): string {
  const starts = usable(enrollment.starts) ? formatBeijingDate(enrollment.starts) + "开课" : "";
  const marker =
    typeof enrollment.display_marker === "string" && enrollment.display_marker !== ""
      ? enrollment.display_marker
      : enrollment.id;
  const title = typeof enrollment.title === "string" ? enrollment.title : "";
  return [title, starts, "#" + marker].filter((part) => part !== "").join(" · ");
}
