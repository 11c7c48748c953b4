// @vitest-environment node
import { describe, expect, it } from "vitest";
import { pitched_entries_near, type ListLayout, room_around } from "./list_window";
import type { ItemRange } from "../window/item_window";

describe("a long list drawn near its view", () => {
  // How high the list stands: the room above, the rows drawn and the room below, parted by the gap.
  function standing(count: number, layout: ListLayout, range: ItemRange): number {
    const { before, after } = room_around(count, layout, range);
    const rows = Math.ceil(range[1] / layout.columns) - range[0] / layout.columns;
    const parts = [before, rows * layout.pitch - layout.gap, after].filter((height) => height > 0);
    return parts.reduce((sum, height) => sum + height, 0) + (parts.length - 1) * layout.gap;
  }

  it.each([
    ["one column, no gap", 11_039, { columns: 1, pitch: 44, gap: 0 }],
    ["two columns with a gap, an odd count", 11_039, { columns: 2, pitch: 46, gap: 4 }],
    ["three columns", 500, { columns: 3, pitch: 30, gap: 6 }],
  ])("%s: stands as high as drawn whole, wherever it is scrolled", (_, count, layout) => {
    const whole = Math.ceil(count / layout.columns) * layout.pitch - layout.gap;
    for (const top of [0, 1_000, whole / 2, whole - 300]) {
      const range = pitched_entries_near(count, layout, top, 300);
      expect(range[0] % layout.columns).toBe(0);
      expect(range[1] - range[0]).toBeLessThanOrEqual(Math.ceil(900 / layout.pitch + 2) * layout.columns);
      expect(standing(count, layout, range)).toBeCloseTo(whole, 6);
    }
  });
});
