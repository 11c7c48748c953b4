import type { Nodes } from "mdast";
import { beforeAll, describe, expect, it, vi } from "vitest";

// How often the index draws a note, counted through the drawer it draws notes with.
const counted = vi.hoisted(() => ({ notes: 0 }));

vi.mock("./draw_notes", async (original) => {
  const real = await original<typeof import("./draw_notes")>();
  return { ...real, notes_section: vi.fn(real.notes_section) };
});

vi.mock("./draw_nodes", async (original) => {
  const real = await original<typeof import("./draw_nodes")>();
  return {
    ...real,
    node_drawer: (...context: Parameters<typeof real.node_drawer>) => {
      const drawer = real.node_drawer(...context);
      const all: typeof drawer.all = (parent) => {
        if ((parent as Nodes).type === "footnoteDefinition") counted.notes += 1;
        return drawer.all(parent);
      };
      return { ...drawer, all };
    },
  };
});

const NOTES = 150;
// A note referenced in every paragraph, the notes defined at the end.
const TEXT =
  Array.from({ length: NOTES }, (_, i) => `第${i}段。${"正文。".repeat(40)}见注[^n${i}]。`).join("\n\n") +
  "\n\n" +
  Array.from({ length: NOTES }, (_, i) => `[^n${i}]: 注释${i}`).join("\n\n");

describe("the index's list of notes", () => {
  // The test setup has read through the reader's modules already: they are read again, mocked.
  let modules: [typeof import("./draw_notes"), typeof import("./testing/whole_markdown")];
  beforeAll(async () => {
    vi.resetModules();
    modules = [await import("./draw_notes"), await import("./testing/whole_markdown")];
  });

  it.each([
    ["a few pieces", 20_000],
    ["many pieces", 200],
  ])("draws each note once, and the list once, in a text of %s", (_, least) => {
    const [{ notes_section }, { read_in_pieces }] = modules;
    vi.mocked(notes_section).mockClear();
    counted.notes = 0;
    const { cut } = read_in_pieces(TEXT, least);
    expect(cut.pieces.length - 1).toBeGreaterThan(least < 1_000 ? 50 : 0);
    expect(notes_section).toHaveBeenCalledTimes(1);
    expect(counted.notes).toBe(NOTES);
  });
});
