import { act, render, screen, waitFor } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MOST_GAPS_PX } from "../limits";
import type { Edit } from "./anchor";
import { GAP_MARK, useItemWindow } from "./useItemWindow";

const SCREEN = 600;
const ESTIMATE = { line: 0, per_char: 1 };

/** A block drawn in an item: its text, its height and where it begins in the text. */
type Block = { text: string; height: number; at: number };
type Item = { key: string; height: number; blocks?: readonly Block[] };

// Where a block begins in the text, as the blocks drawn here tell it.
const begins = (block: Element) => (block instanceof HTMLElement && block.dataset.at ? Number(block.dataset.at) : null);

// Items drawn each as tall as it says (or as its blocks), with the room of those not drawn kept in gaps.
function Items({ items, edit }: { items: readonly Item[]; edit?: Edit }) {
  const box = useRef<HTMLDivElement>(null);
  const keys = items.map((item) => item.key);
  const { rows } = useItemWindow(box, {
    lengths: items.map(() => 100),
    keys: useStable(keys),
    edit,
    estimate: ESTIMATE,
    windowed: true,
    block_place: begins,
  });
  return (
    <div data-testid="scroller" style={{ overflowY: "auto" }}>
      <div data-testid="items" ref={box}>
        {rows.map((row) =>
          "item" in row ? (
            <div key={items[row.item].key} data-key={items[row.item].key} data-height={items[row.item].height}>
              {items[row.item].blocks?.map((block) => (
                <p key={block.at} data-at={block.at} data-height={block.height}>
                  {block.text}
                </p>
              ))}
            </div>
          ) : (
            <div key={"gap:" + row.gap[0]} style={{ height: row.height }} {...{ [GAP_MARK]: row.gap[0] }} />
          ),
        )}
      </div>
    </div>
  );
}

// The same keys keep their identity from one render to the next, as a reading's units do.
function useStable(keys: string[]): string[] {
  const last = useRef(keys);
  if (last.current.join("\n") !== keys.join("\n")) last.current = keys;
  return last.current;
}

const scroller = () => screen.getByTestId("scroller");
const list = () => screen.getByTestId("items");
// The width the items are laid out at; at another, each item's lines take `scale` times the room.
const layout = { width: 100, scale: 1 };
const own_height = (element: HTMLElement): number =>
  element.children.length > 0
    ? [...element.children].reduce((sum, block) => sum + own_height(block as HTMLElement), 0)
    : element.dataset.height
      ? Number(element.dataset.height) * layout.scale
      : parseFloat(element.style.height);

// A page laid out as the engine would: the scroller shows 600 px, the rows stand one on another.
function lay_out() {
  Object.assign(layout, { width: 100, scale: 1 });
  const box = (top: number, height: number) => ({ top, height, bottom: top + height, width: layout.width }) as DOMRect;
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (this.dataset.testid === "scroller") return box(0, SCREEN);
    // A block stands in its item under the blocks before it.
    if (this.tagName === "P") {
      const above = [...this.parentElement!.children].slice(0, [...this.parentElement!.children].indexOf(this));
      const top = this.parentElement!.getBoundingClientRect().top;
      return box(top + above.reduce((sum, block) => sum + own_height(block as HTMLElement), 0), own_height(this));
    }
    const top = -scroller().scrollTop;
    const rows = [...list().children] as HTMLElement[];
    if (this === list())
      return box(
        top,
        rows.reduce((sum, row) => sum + own_height(row), 0),
      );
    const at = rows.indexOf(this);
    return box(top + rows.slice(0, at).reduce((sum, row) => sum + own_height(row), 0), own_height(this));
  });
}

async function scroll_to(top: number) {
  await act(async () => {
    scroller().scrollTop = top;
    scroller().dispatchEvent(new Event("scroll"));
  });
}

// Where the item `key` stands under the scroller's top, once it is drawn.
const standing = async (key: string) => {
  let top = NaN;
  await waitFor(() => {
    const element = list().querySelector<HTMLElement>(`[data-key="${key}"]`);
    expect(element).not.toBeNull();
    top = element!.getBoundingClientRect().top;
  });
  return top;
};

// Waits until the items `keys` are drawn.
const drawn = (...keys: string[]) =>
  waitFor(() => {
    for (const key of keys) expect(list().querySelector(`[data-key="${key}"]`)).not.toBeNull();
  });

const items = (count: number, height = (index: number) => 100 + (index % 7) * 10): Item[] =>
  Array.from({ length: count }, (_, index) => ({ key: `item${index}`, height: height(index) }));

describe("the reader's place while the items change", () => {
  beforeEach(() => {
    lay_out();
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(SCREEN);
  });
  afterEach(() => vi.restoreAllMocks());

  const BEFORE = items(200);
  it.each([
    ["the items grow at their end", [...BEFORE, ...items(250).slice(200)], "item80"],
    [
      "an early item changes and others come above the reader",
      [
        ...BEFORE.slice(0, 5),
        { key: "new5", height: 900 },
        { key: "new", height: 400 },
        ...BEFORE.slice(6, 30),
        ...items(40, () => 333).map((item) => ({ ...item, key: "more" + item.key })),
        ...BEFORE.slice(30),
      ],
      "item80",
    ],
    [
      "the item in view itself changes",
      [...BEFORE.slice(0, 80), { key: "changed80", height: 100 }, ...BEFORE.slice(81)],
      "changed80",
    ],
    [
      // Read again and cut anew: no item kept, ten come above; the edit says what the text kept.
      "they are cut anew with others above, measured only once drawn",
      [
        ...items(10).map((item) => ({ ...item, key: "above" + item.key })),
        ...BEFORE.map((item) => ({ ...item, key: "cut" + item.key })),
      ],
      "cutitem80",
      { head: 0, tail: 200 * 100 },
    ],
  ] as [string, Item[], string, Edit?][])("holds it to the line when %s", async (_, after, seen, edit) => {
    const { rerender } = render(<Items items={BEFORE} />);
    // The reader 37 px into item 80, the items above it measured or estimated.
    await scroll_to(80 * 130);
    const offset = await standing("item80");
    await scroll_to(scroller().scrollTop + offset + 37);
    await drawn("item77");
    expect(await standing("item80")).toBeCloseTo(-37, 6);

    rerender(<Items items={after} edit={edit} />);
    // Once the items around it are drawn and measured.
    const at = after.findIndex((item) => item.key === seen);
    await drawn(after[at - 3].key, after[at + 3].key);
    expect(await standing(seen)).toBeCloseTo(-37, 6);
  });

  // The browser tells of a scroll at the next frame: the page's own scroll (a script's, a jump's) can
  // come before the items change, and the place it took the reader to is the one kept.
  it.each([
    ["the items grow at their end", [...BEFORE, ...items(250).slice(200)], "item"],
    ["they are cut anew", BEFORE.map((item) => ({ ...item, key: "cut" + item.key })), "cutitem"],
  ])("keeps a scroll not yet told of when %s", async (_, after, key) => {
    const { rerender } = render(<Items items={BEFORE} />);
    await scroll_to(80 * 130);
    await drawn("item80");
    scroller().scrollTop = 150 * 130;
    rerender(<Items items={after} />);
    await act(async () => void scroller().dispatchEvent(new Event("scroll")));
    // The item at the screen's top, once one is drawn there.
    await waitFor(() => {
      const seen = [...list().children].find((row) => {
        const { top, bottom } = row.getBoundingClientRect();
        return top <= 0 && bottom > 0;
      }) as HTMLElement;
      expect(seen.dataset.key).toMatch(new RegExp(`^${key}\\d+$`));
      expect(Number(seen.dataset.key!.slice(key.length))).toBeGreaterThan(140);
    });
  });

  it("holds what the reader sees while items above it are drawn and measured", async () => {
    render(<Items items={BEFORE} />);
    await scroll_to(150 * 100);
    // The item at the screen's top, once drawn there.
    let key = "";
    await waitFor(() => {
      const seen = [...list().children].find(
        (row) => !row.hasAttribute(GAP_MARK) && row.getBoundingClientRect().bottom > 0,
      ) as HTMLElement;
      expect(seen.getBoundingClientRect().top).toBeLessThanOrEqual(0);
      key = seen.dataset.key!;
    });
    const number = Number(key.slice("item".length));
    // Once the items up to a screen and a half above it are drawn, nothing above them measured.
    await drawn(`item${number - 6}`);
    const top = await standing(key);
    // Back half a screen: the items now within a screen and a half above are drawn and measured.
    await scroll_to(scroller().scrollTop - 300);
    await drawn(`item${number - 9}`);
    expect(await standing(key)).toBeCloseTo(top + 300, 6);
  });
});

describe("the reader's place when the page changes layout", () => {
  beforeEach(() => {
    lay_out();
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(SCREEN);
  });
  afterEach(() => vi.restoreAllMocks());

  const scrolled = () => scroller().dispatchEvent(new Event("scroll"));
  const resized = () => window.dispatchEvent(new Event("resize"));

  // The frame changes layout at a narrow width and the browser builds the scroller anew, its position
  // lost (WebKit): the scroll is told of before the new size, or after it.
  it.each([
    ["the scroll is told of first", [scrolled, resized]],
    ["the new size is told of first", [resized, scrolled]],
  ])("brings the reader back to their place among the items laid out anew when %s", async (_, told) => {
    render(<Items items={items(200)} />);
    await scroll_to(80 * 130);
    const offset = await standing("item80");
    await scroll_to(scroller().scrollTop + offset + 37);
    await drawn("item77", "item83");
    await act(async () => {
      Object.assign(layout, { width: 60, scale: 1.5 });
      scroller().scrollTop = 833;
      told.forEach((tell) => tell());
    });
    await drawn("item77", "item83");
    // As far into its item, by share, as it was.
    expect(await standing("item80")).toBeCloseTo(-37 * 1.5, 6);
  });

  it("leaves the member where their own scroll takes them as the layout changes", async () => {
    render(<Items items={items(200)} />);
    await scroll_to(80 * 130);
    await drawn("item80");
    await act(async () => {
      scroller().dispatchEvent(new WheelEvent("wheel"));
      Object.assign(layout, { width: 60, scale: 1.5 });
      scroller().scrollTop = 833;
      scrolled();
      resized();
    });
    expect(scroller().scrollTop).toBe(833);
  });
});

describe("the reader's block when its item is drawn anew", () => {
  beforeEach(() => {
    lay_out();
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(SCREEN);
  });
  afterEach(() => vi.restoreAllMocks());

  // Each item two blocks of 60 px, the second beginning 50 characters into the item's 100.
  const with_blocks = (item: Item, index: number): Item => ({
    ...item,
    height: 120,
    blocks: [
      { text: `${item.key}甲`, height: 60, at: index * 100 },
      { text: `${item.key}乙`, height: 60, at: index * 100 + 50 },
    ],
  });
  const BEFORE = items(200).map(with_blocks);

  // A reading corrected where the reader is (an index drawing a block its outline drew otherwise):
  // the block above theirs grows and theirs is drawn with another text, the item's key the same.
  it("holds the block by its place in the text, whatever text it is drawn with", async () => {
    const { rerender } = render(<Items items={BEFORE} />);
    await scroll_to(80 * 120);
    const block = () => list().querySelector<HTMLElement>('[data-at="8050"]')!;
    await drawn("item80");
    await scroll_to(scroller().scrollTop + block().getBoundingClientRect().top + 20);
    await drawn("item77", "item83");
    expect(block().getBoundingClientRect().top).toBeCloseTo(-20, 6);

    const corrected = BEFORE.map((item, index) =>
      index === 80
        ? {
            ...item,
            blocks: [
              { ...item.blocks![0], height: 260 },
              { ...item.blocks![1], text: "更正后的一段" },
            ],
          }
        : item,
    );
    rerender(<Items items={corrected} />);
    await waitFor(() => expect(block().textContent).toBe("更正后的一段"));
    expect(block().getBoundingClientRect().top).toBeCloseTo(-20, 6);
  });
});

describe("items taller in all than the engines lay out", () => {
  beforeEach(() => {
    lay_out();
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(SCREEN);
  });
  afterEach(() => vi.restoreAllMocks());

  it("lays their gaps out at a share of their room, a place on the page the same share among them", async () => {
    // 10,000,000 px at their own heights.
    render(<Items items={items(100_000, () => 100)} />);
    await drawn("item0");
    const height = list().getBoundingClientRect().height;
    expect(height).toBeLessThanOrEqual(MOST_GAPS_PX + 10 * SCREEN);
    // The scroller at the middle of the page shows the middle items, drawn at their own heights.
    await scroll_to(height / 2);
    await drawn("item50000");
    const first = [...list().querySelectorAll<HTMLElement>("[data-key]")].find(
      (element) => element.getBoundingClientRect().bottom > 0,
    );
    expect(Math.abs(Number(first?.dataset.key?.slice("item".length)) - 50_000)).toBeLessThan(50);
    expect(first?.getBoundingClientRect().height).toBe(100);
  });
});
