import { describe, expect, it } from "vitest";
import {
  carried_measures,
  drawn_entries,
  entries_near,
  entry_at,
  entry_offsets,
  entry_pitches,
  estimate_scale,
  MOST_DRAWN,
  moved_above,
  new_measures,
  window_rows,
} from "./entry_window";

const pitches = (...values: number[]) => Float64Array.from(values);
const offsets = (...values: number[]) => entry_offsets(pitches(...values));

describe("the entry window", () => {
  it.each([
    ["above the list", -5, 0],
    ["at the top", 0, 0],
    ["inside the second entry", 15, 1],
    ["where the second ends", 30, 2],
    ["below the list", 100, 3],
  ])("finds the entry %s", (_, y, entry) => {
    expect(entry_at(offsets(10, 20, 30), y)).toBe(entry);
  });

  it.each([
    ["a view at the top", 0, 100, [0, 3]],
    ["a view in the middle, a screen either side", 500, 100, [4, 8]],
    ["a view at the end", 950, 100, [8, 10]],
    ["a view of no height, one entry", 500, 0, [5, 6]],
  ])("draws the entries near %s", (_, top, height, range) => {
    expect(entries_near(entry_offsets(new Float64Array(10).fill(100)), top, height)).toEqual(range);
  });

  it("draws at most so many entries from the view on, however small they are estimated", () => {
    const tiny = entry_offsets(new Float64Array(10_000).fill(0.01));
    expect(entries_near(tiny, 50, 800)).toEqual([5_000, 5_000 + MOST_DRAWN]);
  });

  it("draws the kept entries with the range, in order and once", () => {
    expect(drawn_entries([4, 7], [9, 5, 0, 9, -1, 20], 10)).toEqual([0, 4, 5, 6, 9]);
  });

  it("holds the room of the entries not drawn in gaps, less the spacing before the next entry", () => {
    const at = offsets(10, 20, 30, 40, 50);
    expect(window_rows([1, 2, 4], at, 5)).toEqual([
      { gap: [0, 1], height: 5 },
      { entry: 1 },
      { entry: 2 },
      { gap: [3, 4], height: 35 },
      { entry: 4 },
    ]);
    expect(window_rows([], at, 0)).toEqual([{ gap: [0, 5], height: 150 }]);
  });

  it.each([
    ["above the view: the view moves with them", [10, 10, 10, 10], [20, 15, 10, 10], 25, 15],
    ["the one at the view's top: nothing moves", [10, 10, 10, 10], [10, 10, 40, 10], 25, 0],
    ["below the view: nothing moves", [10, 10, 10, 10], [10, 10, 10, 90], 5, 0],
    ["shrinking above the view", [40, 10], [10, 10], 45, -30],
  ])("makes up for pitches changed %s", (_, before, after, top, moved) => {
    expect(moved_above(pitches(...before), pitches(...after), top)).toBe(moved);
  });

  it("estimates entries from their length, scaled to those measured, until measured themselves", () => {
    const measures = new_measures([0, 100, 100]);
    const first = entry_pitches(measures, 1);
    expect(first[1]).toBeGreaterThan(first[0]);
    expect(estimate_scale(measures)).toBe(1);
    measures.measured[1] = 2 * first[1];
    expect(estimate_scale(measures)).toBe(2);
    expect([...entry_pitches(measures, 2)]).toEqual([2 * first[0], 2 * first[1], 2 * first[2]]);
  });

  it("keeps the measures of the entries of a changed list that stayed in place with their length", () => {
    const last = new_measures([5, 6, 7]);
    last.measured.set([50, 60, 70]);
    const next = carried_measures(last, [5, 9, 7, 8]);
    expect([...next.measured].map((value) => (Number.isNaN(value) ? null : value))).toEqual([50, null, 70, null]);
  });
});
