// @vitest-environment node
import { receipt_time } from "./deletion_receipt";

describe("a receipt time", () => {
  it.each([
    ["none", null],
    ["missing", undefined],
    ["not a number", Number.NaN],
    ["endless", Number.POSITIVE_INFINITY],
    ["past the last date", 8.64e15 + 1],
    ["before the first date", -8.64e15 - 1],
    ["far out of range", 1e300],
  ])("%s is shown as not confirmed", (_, time) => {
    expect(receipt_time(time)).toBe("尚未确认");
  });

  it.each([
    ["an ordinary time", Date.UTC(2025, 0, 2, 12, 4)],
    ["the last date", 8.64e15],
    ["the first date", -8.64e15],
  ])("%s is shown as a local date and time", (_, time) => {
    expect(receipt_time(time)).toMatch(/^-?\d+\/\d{1,2}\/\d{1,2} \d{2}:\d{2}:\d{2}$/);
  });
});
