// @vitest-environment node
// The zone is set before any Date use in this file, so the table runs as on a computer far from
// Beijing; the first case proves the zone took effect.
declare const process: { env: Record<string, string | undefined> };
process.env.TZ = "America/Los_Angeles";

import { formatBeijingDate, formatBeijingTime } from "./formatting";
import { readBeijingInput } from "./beijing_time";

const at = (iso: string) => Date.parse(iso);

describe("Beijing time on a computer in Los Angeles", () => {
  it("runs in the Los Angeles zone", () => {
    expect(new Date(at("2024-01-15T12:00:00Z")).getTimezoneOffset()).toBe(480);
    expect(new Date(at("2024-07-15T12:00:00Z")).getTimezoneOffset()).toBe(420);
    expect(new Date(at("2024-01-31T16:30:00Z")).getDate()).toBe(31);
  });

  it.each([
    ["Beijing midnight, still the evening before in UTC", "2024-01-31T16:00:00Z", "2024/2/1 00:00:00", "2024/2/1"],
    ["one second before Beijing midnight", "2024-01-31T15:59:59Z", "2024/1/31 23:59:59", "2024/1/31"],
    ["a month end across a year end", "2023-12-31T16:05:09Z", "2024/1/1 00:05:09", "2024/1/1"],
    ["29 February in a leap year", "2024-02-28T16:00:00Z", "2024/2/29 00:00:00", "2024/2/29"],
    ["afternoon in Beijing, the day before in Los Angeles", "2024-07-01T06:30:00Z", "2024/7/1 14:30:00", "2024/7/1"],
  ])("%s", (_, iso, time, date) => {
    expect(formatBeijingTime(at(iso))).toBe(time);
    expect(formatBeijingDate(at(iso))).toBe(date);
  });

  it.each([
    ["a morning start", "2024-03-01T09:30", "2024-03-01T01:30:00.000Z"],
    ["Beijing midnight is the evening before in UTC", "2024-03-01T00:00", "2024-02-29T16:00:00.000Z"],
    ["a month end's last minute", "2024-04-30T23:59", "2024-04-30T15:59:00.000Z"],
    ["seconds from the field are dropped", "2024-04-30T23:59:45", "2024-04-30T15:59:00.000Z"],
  ])("reads %s as Beijing time", (_, text, iso) => {
    const moment = readBeijingInput(text);
    expect(moment).not.toBeNull();
    expect(new Date(moment as number).toISOString()).toBe(iso);
    expect(formatBeijingTime(moment)).toBe(text.slice(0, 16).replace(/^(\d+)-0?(\d+)-0?(\d+)T/, "$1/$2/$3 ") + ":00");
  });

  it.each(["", "2024-03-01", "09:30", "2024-13-01T09:30x"])("refuses %j", (text) => {
    expect(readBeijingInput(text)).toBeNull();
  });

  it("shows nothing for a missing time", () => {
    expect(formatBeijingTime(null)).toBe("");
    expect(formatBeijingDate(Number.NaN)).toBe("");
  });
});
