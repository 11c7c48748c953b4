// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  carried_heights,
  correction,
  kept_edit,
  moved_char,
  place_of,
  relaid,
  restored,
  same_items,
  text_edit,
} from "./anchor";
import { fitted_scale, item_heights, item_offsets, new_heights } from "./item_window";

const TEXT = { line: 0, per_char: 0.8 };
const measured = (lengths: number[], heights: number[]) => {
  const known = new_heights(lengths, TEXT);
  known.measured.set(heights);
  return known;
};
const values = (array: ArrayLike<number>) => Array.from(array, (value) => (Number.isNaN(value) ? null : value));

describe("holding the screen in place", () => {
  const laid = (heights: number[], drawn: number[] = [], share = 1) => ({
    offsets: item_offsets(heights),
    drawn,
    share,
  });
  it.each([
    ["above the line: it moves with them", [10, 10, 10, 10], [20, 15, 10, 10], 25, 15],
    ["at the line: nothing moves", [10, 10, 10, 10], [10, 10, 40, 10], 25, 0],
    ["below the line: nothing moves", [10, 10, 10, 10], [10, 10, 10, 90], 5, 0],
    ["shrinking above the line", [40, 10], [10, 10], 45, -30],
    ["all of them, the line below them all", [10, 10], [30, 5], 25, 15],
  ])("makes up for heights changed %s", (_, before, after, y, moved) => {
    expect(correction(laid(before), laid(after), y)).toBe(moved);
  });

  // Items of 100 px, laid out with item 5 drawn and the gaps at a tenth of their room: the line is
  // 20 px into item 5, which begins 50 px down the page.
  const TEN = Array.from({ length: 10 }, () => 100);
  const taller = TEN.map((height, item) => (item === 1 ? 200 : height));
  it.each([
    ["an item drawn above the line, out of its gap", TEN, [2, 5], 0.1, 100 - 10],
    ["an item in a gap above the line measured taller", taller, [5], 0.1, 10],
    ["the gaps at another share", TEN, [5], 0.2, 5 * 100 * 0.2 - 50],
    ["an item drawn below the line", TEN, [5, 7], 0.1, 0],
  ])("makes up, among gaps at a share of their room, for %s", (_, after, drawn, share, moved) => {
    expect(correction(laid(TEN, [5], 0.1), laid(after, drawn, share), 50 + 20)).toBeCloseTo(moved);
  });
});

describe("the items a changed run keeps", () => {
  it.each([
    ["grown at its end", ["a", "b", "c"], ["a", "b", "c2", "d"], [0, 1, -1, -1]],
    ["changed in an early section", ["a", "b", "c", "d"], ["a", "B", "b2", "c", "d"], [0, -1, -1, 2, 3]],
    ["the same", ["a", "b"], ["a", "b"], [0, 1]],
    ["all new", ["a"], ["b", "c"], [-1, -1]],
  ])("finds the items a run %s shares with the last", (_, last, next, same) => {
    expect([...same_items(last, next)]).toEqual(same);
  });

  it("keeps the heights of the items kept, the others estimated at the last scale", () => {
    const last = measured([100, 100, 100, 100], [50, 70, 60, 20]);
    last.scale = 0.5;
    const next = carried_heights(last, [100, 300, 100, 100], same_items(["a", "b", "c", "d"], ["a", "x", "c", "d"]));
    expect(values(next.measured)).toEqual([50, null, 60, 20]);
    expect(values(item_heights(next))).toEqual([50, 300 * 0.8 * 0.5, 60, 20]);
  });

  it("keeps the page's length when no item is kept", () => {
    const last = measured([1_000, 9_000], [400, Number.NaN]);
    last.scale = fitted_scale(last);
    const next = carried_heights(last, [2_000, 2_000, 6_000], same_items(["a", "b"], ["c", "d", "e"]));
    expect(item_heights(next).reduce((sum, height) => sum + height, 0)).toBe(4_000);
  });

  it.each([
    ["grown at its end", "abcdef", "abcdefgh", { head: 6, tail: 0 }],
    ["grown above", "abcdef", "xyabcdef", { head: 0, tail: 6 }],
    ["changed inside", "abcdef", "abXYef", { head: 2, tail: 2 }],
    ["the same", "abc", "abc", { head: 3, tail: 0 }],
    [
      "long, changed far in",
      "a".repeat(10_000) + "b" + "c".repeat(9_000),
      "a".repeat(10_000) + "B" + "c".repeat(9_000),
      { head: 10_000, tail: 9_000 },
    ],
  ])("finds what a text %s kept", (_, last, next, edit) => {
    expect(text_edit(last, next)).toEqual(edit);
  });

  it("takes what the kept items show as the edit where the text is not known", () => {
    expect(kept_edit([10, 20, 30, 40], Int32Array.from([0, -1, -1, 1]))).toEqual({ head: 10, tail: 40 });
  });
});

describe("the held line in a changed run of items", () => {
  // Four items of 100 characters, each 1,000 px; the line 300 px into the third.
  const known = measured([100, 100, 100, 100], [1e3, 1e3, 1e3, 1e3]);
  const offsets = item_offsets(item_heights(known));
  const place = place_of(known, offsets, 2_300, 0);
  const LAST = ["a", "b", "c", "d"];

  it("is the item it falls in, how far into it, and its character", () => {
    expect(place).toEqual({ item: 2, into: 300, at: 230, start: 200, line: 0 });
  });

  it.each([
    // The run grows after the reader: the same item, the same px.
    [
      "grown after it",
      ["a", "b", "c", "d", "e"],
      [100, 100, 100, 100, 100],
      undefined,
      { item: 2, into: 300, share: 0 },
    ],
    // Items come above: the same item, further down.
    [
      "grown above it",
      ["x", "y", "a", "b", "c", "d"],
      [50, 50, 100, 100, 100, 100],
      undefined,
      { item: 4, into: 300, share: 0 },
    ],
    // The item in view changed, starting where it did: the same px into it.
    [
      "changed in view",
      ["a", "b", "C", "d"],
      [100, 100, 150, 100],
      { head: 210, tail: 100 },
      { item: 2, into: 300, share: 0 },
    ],
    // Cut anew, 100 characters come above: the item now holding the character, by its share.
    [
      "cut anew after growing above",
      ["p", "q", "r", "s", "t"],
      [50, 120, 120, 110, 100],
      { head: 0, tail: 400 },
      { item: 3, into: 0, share: 40 / 110 },
    ],
    // Cut anew, grown after: the character where it was.
    [
      "cut anew after growing after",
      ["p", "q", "r", "s"],
      [150, 150, 150, 150],
      { head: 400, tail: 0 },
      { item: 1, into: 0, share: 80 / 150 },
    ],
  ])("follows the line when the run is %s", (_, keys, lengths, edit, back) => {
    const same = same_items(LAST, keys);
    expect(restored(place, known.lengths, lengths, same, edit ?? kept_edit(lengths, same))).toEqual({
      ...back,
      line: 0,
    });
  });

  // The block the line falls in begins at character 230: text comes above it, or after it.
  it.each([
    ["grown above it", ["x", "y", "a", "b", "c", "d"], [50, 50, 100, 100, 100, 100], 330],
    ["grown after it", ["a", "b", "c", "d", "e"], [100, 100, 100, 100, 100], 230],
  ])("moves the held block's place in the text with the text %s", (_, keys, lengths, at) => {
    const held = { ...place, block: { text: "第三段", at: 230, into: 12 } };
    const same = same_items(LAST, keys);
    expect(restored(held, known.lengths, lengths, same, kept_edit(lengths, same)).block).toEqual({
      text: "第三段",
      at,
      into: 12,
    });
  });

  it("stays below all items, as far below them, when the line was below them", () => {
    const below = place_of(known, offsets, 4_250, 600);
    expect(restored(below, known.lengths, [100, 100], same_items(LAST, ["x", "y"]), { head: 0, tail: 0 })).toEqual({
      item: 2,
      into: 250,
      share: 0,
      line: 600,
    });
  });

  it.each([
    ["in its item, by share of the item's height", 2_300, { item: 2, into: 0, share: 0.3 }],
    ["below all items, as far below them", 4_250, { item: 4, into: 250, share: 0 }],
  ])("follows the line when the same items are laid out anew: %s", (_, y, back) => {
    expect(relaid({ ...place_of(known, offsets, y, 40), block: null }, item_heights(known))).toEqual({
      ...back,
      line: 40,
      block: null,
    });
  });

  it.each([
    ["before the edit", 5, 150, 5],
    ["after it", 90, 150, 140],
    ["inside it", 45, 150, 45],
    ["inside it, past its new end", 45, 60, 30],
  ])("moves a character %s", (_, at, total, moved) => {
    // 100 characters become `total`: the first 20 and the last 30 kept.
    expect(moved_char(at, 100, total, { head: 20, tail: 30 })).toBe(moved);
  });
});
