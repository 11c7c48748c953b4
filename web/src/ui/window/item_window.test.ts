// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MOST_DRAWN, MOST_GAPS_PX } from "../limits";
import {
  first_below,
  fitted_scale,
  gap_share,
  item_heights,
  item_offsets,
  item_window,
  items_between,
  items_y,
  new_heights,
  next_drawn,
  page_y,
  wanted_order,
  window_rows,
  type ItemWindow,
} from "./item_window";

const LIST = { line: 28, per_char: 0.6 };
// Ten items of 1,000 px: item n spans [1000 n, 1000 (n + 1)).
const offsets = item_offsets(Array.from({ length: 10 }, () => 1_000));
const values = (array: ArrayLike<number>) => Array.from(array, (value) => (Number.isNaN(value) ? null : value));

describe("where the items are", () => {
  it.each([
    ["above them", -5, 0],
    ["at the top", 0, 0],
    ["inside the second", 1_500, 1],
    ["where the second ends", 2_000, 2],
    ["below them", 12_000, 10],
  ])("finds the first item ending below a point %s", (_, y, item) => {
    expect(first_below(offsets, y)).toBe(item);
  });

  it.each([
    ["the top", 0, 500, [0, 1]],
    ["across a seam", 900, 200, [0, 2]],
    ["a seam at the screen's top", 1_000, 500, [1, 2]],
    ["the end", 9_600, 400, [9, 10]],
    ["below the items", 12_000, 500, [10, 10]],
  ])("finds the items on a screen at %s", (_, top, height, visible) => {
    expect(items_between(offsets, top, top + height)).toEqual(visible);
  });
});

describe("the window near the screen", () => {
  it.each([
    ["in the middle", 4_100, 800, { visible: [4, 5], wanted: [2, 7], kept: [1, 8] }],
    ["at the top", 0, 800, { visible: [0, 1], wanted: [0, 2], kept: [0, 4] }],
    ["at the end", 9_500, 800, { visible: [9, 10], wanted: [8, 10], kept: [7, 10] }],
    ["of no height, its item at least", 5_000, 0, { visible: [5, 6], wanted: [4, 6], kept: [4, 6] }],
    ["of no height above the items, the first", -300, 0, { visible: [0, 1], wanted: [0, 1], kept: [0, 1] }],
  ])("wants a screen and a half either side and keeps three, %s", (_, top, height, window) => {
    expect(item_window(offsets, top, height)).toEqual(window);
  });

  it("draws at most so many items from the screen on, however small they are estimated", () => {
    const tiny = item_offsets(new Float64Array(10_000).fill(0.01));
    expect(item_window(tiny, 50, 800).wanted).toEqual([5_000, 5_000 + MOST_DRAWN]);
  });

  it("draws what is on screen first, then below it, then above it nearest first", () => {
    expect(wanted_order({ visible: [4, 6], wanted: [1, 8], kept: [0, 10] })).toEqual([4, 5, 6, 7, 3, 2, 1]);
  });
});

describe("a turn of drawing", () => {
  const window: ItemWindow = { visible: [4, 5], wanted: [3, 7], kept: [2, 8] };
  const lengths = Array.from({ length: 10 }, () => 100);
  const drawn = (set: ReadonlySet<number>) => [...set].sort((a, b) => a - b);

  it("draws the wanted items within its characters and lets go of those beyond the kept ones", () => {
    expect(drawn(next_drawn(new Set([0, 2, 4]), window, lengths, 250))).toEqual([2, 4, 5, 6]);
  });

  it("draws at least one item however long, and nothing new once all wanted are drawn", () => {
    const long = [...lengths.slice(0, 4), 50_000, ...lengths.slice(5)];
    expect(drawn(next_drawn(new Set(), window, long, 10))).toEqual([4]);
    const all = new Set([3, 4, 5, 6]);
    expect(next_drawn(all, window, lengths, 1_000)).toBe(all);
  });

  it("leaves out the items that wait and keeps those always drawn, once and wherever they are", () => {
    expect(drawn(next_drawn(new Set([4]), window, lengths, 1_000, (item) => item < 4))).toEqual([4, 5, 6]);
    const always = [9, 0, 9, -1, 20];
    expect(drawn(next_drawn(new Set(), window, lengths, Infinity, undefined, always))).toEqual([0, 3, 4, 5, 6, 9]);
  });
});

describe("the rows drawn", () => {
  it("holds the room of the items not drawn in gaps and tells each drawn item's, less the spacing after it", () => {
    const at = item_offsets([10, 20, 30, 40, 50]);
    expect(window_rows([1, 2, 4], at, 5)).toEqual([
      { gap: [0, 1], height: 5 },
      { item: 1, height: 15 },
      { item: 2, height: 25 },
      { gap: [3, 4], height: 35 },
      { item: 4, height: 45 },
    ]);
    expect(window_rows([], at, 0)).toEqual([{ gap: [0, 5], height: 150 }]);
  });
});

describe("gaps at a share of their room", () => {
  it("takes all of it within the bound, else a share that fits, kept while it fits and fills half", () => {
    expect(gap_share(MOST_GAPS_PX)).toBe(1);
    expect(gap_share(4 * MOST_GAPS_PX)).toBe(0.25);
    expect(gap_share(3 * MOST_GAPS_PX, 0.25)).toBe(0.25);
    expect(gap_share(5 * MOST_GAPS_PX, 0.25)).toBe(0.2);
    expect(gap_share(MOST_GAPS_PX, 0.25)).toBe(1);
  });

  // Items of 100 px, items 1 and 2 drawn, the gaps at a tenth of their room: the page is 10 px of
  // item 0's gap, items 1 and 2, then 20 px of the gap of items 3 and 4.
  const layout = { offsets: item_offsets([100, 100, 100, 100, 100]), drawn: [1, 2], share: 0.1 };
  it.each([
    ["above the items", -30, -30],
    ["in the gap before the drawn items", 50, 5],
    ["in a drawn item", 150, 60],
    ["in the next drawn item", 299, 209],
    ["in the gap after them", 450, 225],
    ["below the items", 520, 250],
  ])("maps a place %s to the page and back", (_, y, on_page) => {
    expect(page_y(layout, y)).toBeCloseTo(on_page);
    expect(items_y(layout, on_page)).toBeCloseTo(y);
  });

  it("lays the gaps out at their share, the items drawn at their own heights", () => {
    expect(window_rows(layout.drawn, layout.offsets, 0, layout.share)).toEqual([
      { gap: [0, 1], height: 10 },
      { item: 1, height: 100 },
      { item: 2, height: 100 },
      { gap: [3, 5], height: 20 },
    ]);
  });
});

describe("the heights", () => {
  it("estimates items from their length, scaled to those measured, until measured themselves", () => {
    const known = new_heights([0, 100, 100], LIST);
    const first = item_heights(known);
    expect(first[1]).toBeGreaterThan(first[0]);
    expect(fitted_scale(known)).toBe(1);
    known.measured[1] = 2 * first[1];
    expect(fitted_scale(known)).toBe(2);
    known.scale = 2;
    expect(values(item_heights(known))).toEqual([2 * first[0], 2 * first[1], 2 * first[2]]);
  });
});
