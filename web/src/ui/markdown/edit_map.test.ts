// @vitest-environment node
import type { Event } from "micromark-util-types";
import { describe, expect, it } from "vitest";
// The reader's own list of edits, which this one stands in for (the tests take it through an alias).
import { EditMap as PackageEditMap } from "../../../node_modules/micromark-util-edit-map/index.js";
// The table extension's copy, which this one also stands in for: it has no `addBefore`.
import { EditMap as TableEditMap } from "../../../node_modules/micromark-extension-gfm-table/lib/edit-map.js";
import { EditMap } from "./edit_map";

// Events told apart by a number of their own.
const events = (count: number) => Array.from({ length: count }, (_, index) => [index] as unknown as Event);

type Edit = { at: number; remove: number; add: number; before: boolean };

function applied(map: { add: AddEdits; addBefore?: AddEdits; consume(events: Event[]): void }, edits: Edit[]) {
  const list = events(40);
  let made = 1_000;
  for (const { at, remove, add, before } of edits) {
    const added = Array.from({ length: add }, () => [made++] as unknown as Event);
    (before ? map.addBefore! : map.add).call(map, at, remove, added);
  }
  map.consume(list);
  return list.map((event) => (event as unknown as number[])[0]);
}
type AddEdits = (at: number, remove: number, add: Event[]) => void;

// A small random source, the same edits on every run.
function random_source(seed: number) {
  let state = seed;
  return (below: number) => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state % below;
  };
}

describe("the reader's edits to its events", () => {
  it.each(Array.from({ length: 200 }, (_, seed) => [seed]))(
    "apply as micromark's own lists of edits apply them (edits %i)",
    (seed) => {
      const pick = random_source(seed + 1);
      const edits = Array.from({ length: 1 + pick(6) }, () => ({
        at: pick(41),
        remove: pick(4),
        add: pick(3),
        before: pick(2) === 0,
      }));
      expect(applied(new EditMap(), edits)).toEqual(applied(new PackageEditMap(), edits));
      const after = edits.map((edit) => ({ ...edit, before: false }));
      expect(applied(new EditMap(), after)).toEqual(applied(new TableEditMap(), after));
    },
  );
});
