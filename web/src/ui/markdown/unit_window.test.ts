import { describe, expect, it } from "vitest";
import {
  next_drawn,
  unit_offsets,
  unit_window,
  units_between,
  scroll_correction,
  wanted_order,
  type UnitWindow,
} from "./unit_window";
import { carried_heights, first_heights } from "./unit_heights";

// Ten units of 1,000 px: unit n spans [1000 n, 1000 (n + 1)).
const offsets = unit_offsets(Array.from({ length: 10 }, () => 1_000));

describe("the units near the screen", () => {
  it.each([
    ["the top", 0, 500, [0, 1]],
    ["across a seam", 900, 200, [0, 2]],
    ["a seam at the screen's top", 1_000, 500, [1, 2]],
    ["the end", 9_600, 400, [9, 10]],
    ["below the text", 12_000, 500, [10, 10]],
  ])("%s", (_, top, height, visible) => {
    expect(units_between(offsets, top, top + height)).toEqual(visible);
  });

  it("wants a screen and a half either side and keeps three", () => {
    // A screen of 800 px at 4,100: units 4 and 5 on it.
    expect(unit_window(offsets, 4_100, 800)).toEqual({ visible: [4, 5], wanted: [2, 7], kept: [1, 8] });
    expect(unit_window(offsets, 0, 800)).toEqual({ visible: [0, 1], wanted: [0, 2], kept: [0, 4] });
  });

  it("draws what is on screen first, then below it, then above it nearest first", () => {
    expect(wanted_order({ visible: [4, 6], wanted: [1, 8], kept: [0, 10] })).toEqual([4, 5, 6, 7, 3, 2, 1]);
  });
});

describe("a turn of drawing", () => {
  const window: UnitWindow = { visible: [4, 5], wanted: [3, 7], kept: [2, 8] };
  const sizes = Array.from({ length: 10 }, () => 100);

  it("draws the wanted units within its characters and lets go of those beyond the kept ones", () => {
    const drawn = next_drawn(new Set([0, 2, 4]), window, sizes, 250);
    expect([...drawn].sort()).toEqual([2, 4, 5, 6]);
  });

  it("draws at least one unit however long, and nothing new once all wanted are drawn", () => {
    expect([...next_drawn(new Set(), window, [...sizes.slice(0, 4), 50_000, ...sizes.slice(5)], 10)]).toEqual([4]);
    const all = new Set([3, 4, 5, 6]);
    expect(next_drawn(all, window, sizes, 1_000)).toBe(all);
  });

  it("leaves out the units held back", () => {
    const drawn = next_drawn(new Set([4]), window, sizes, 1_000, (unit) => unit < 4);
    expect([...drawn].sort()).toEqual([4, 5, 6]);
  });
});

describe("holding the screen in place", () => {
  it("moves by the change of the units that end above the screen, not of those on or below it", () => {
    // The screen's top at 2,500: units 0 and 1 are above it, unit 2 reaches into it.
    const changed = new Map([
      [0, 1_200],
      [1, 900],
      [2, 1_500],
      [5, 400],
    ]);
    expect(scroll_correction(offsets, 2_500, changed)).toBe(100);
    expect(scroll_correction(offsets, 0, changed)).toBe(0);
  });
});

describe("the heights of a text read again", () => {
  const sized = (...lengths: number[]) => lengths.map((length) => ({ length }));
  const measured = (units: ReturnType<typeof sized>, heights: number[]) => {
    const known = first_heights(units);
    heights.forEach((height, unit) => {
      known.heights[unit] = height;
      known.measured[unit] = true;
    });
    return known;
  };

  it("keeps the units before the first whose length changed, and estimates the rest as the last ran", () => {
    const last = measured(sized(100, 100, 100, 100), [50, 70, 60, 20]);
    const next = carried_heights(last, sized(100, 100, 300, 100));
    expect(next.heights.slice(0, 2)).toEqual([50, 70]);
    expect(next.measured).toEqual([true, true, false, false]);
    // 200 px over 400 characters.
    expect(next.heights.slice(2)).toEqual([150, 50]);
  });

  it("keeps the page's length when no unit is kept, as a first view gives way to the whole reading", () => {
    const last = measured(sized(1_000, 9_000), [400, 0]);
    last.heights[1] = 3_600;
    const next = carried_heights(last, sized(2_000, 2_000, 6_000));
    expect(next.heights.reduce((sum, height) => sum + height, 0)).toBe(4_000);
    expect(next.measured).toEqual([false, false, false]);
  });

  it("starts from the first estimate when nothing was measured", () => {
    const next = carried_heights(first_heights(sized(10)), sized(10, 10));
    expect(next).toEqual(first_heights(sized(10, 10)));
  });
});
