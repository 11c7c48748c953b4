import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MarkdownView } from "./MarkdownView";
import { markdown_reader_host } from "./reader_host";
import { WHOLE_CHARS } from "../limits";
import { replace_markdown_reader } from "./reading";
import { in_thread_reader } from "./testing/in_thread_reader";

const SCREEN = 800;

// Chapters enough to be read a piece at a time; `changed` rewrites the second chapter.
const chapters = (changed = false) =>
  Array.from(
    { length: 1_100 },
    (_, i) =>
      `## 第${i}节\n\n` +
      (changed && i === 1 ? "改写后的一节，长了许多。".repeat(80) : "先看花茎，再看花瓣。".repeat(50)),
  ).join("\n\n");

const scroller = () => screen.getByTestId("scroller");
const body = () => scroller().firstElementChild as HTMLElement;
const drawn_units = () => Array.from(body().querySelectorAll<HTMLElement>(".cv-result-unit:not(.cv-result-unit-held)"));

// A page laid out as the engine would: the scroller shows 800 px, the units stand one on another,
// a drawn one as tall as half its characters plus 40 px per heading.
function lay_out() {
  const box = (top: number, height: number) => ({ top, height, bottom: top + height, width: 100 }) as DOMRect;
  const own = (row: HTMLElement) =>
    row.classList.contains("cv-result-unit-held")
      ? parseFloat(row.style.height)
      : (row.textContent?.length ?? 0) / 2 + 40 * row.querySelectorAll("h2").length;
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (this.dataset.testid === "scroller") return box(0, SCREEN);
    const rows = [...body().children] as HTMLElement[];
    const top = -scroller().scrollTop;
    if (this === body())
      return box(
        top,
        rows.reduce((sum, row) => sum + own(row), 0),
      );
    const at = rows.indexOf(this);
    if (at < 0) return box(0, 0);
    return box(top + rows.slice(0, at).reduce((sum, row) => sum + own(row), 0), own(this));
  });
  vi.spyOn(window, "innerHeight", "get").mockReturnValue(SCREEN);
}

// A reader that holds back the reading of pieces while `holding`, until `release` (or `release_one`,
// the first asked; false when none is held).
function holding_reader() {
  const held: Array<() => void> = [];
  const reader = {
    holding: false,
    release: () => held.splice(0).forEach((answer) => answer()),
    release_one: () => {
      held.shift()?.();
      return held.length > 0;
    },
  };
  replace_markdown_reader((answer, ready) => {
    const host = markdown_reader_host(answer);
    ready();
    return {
      post: (request) => {
        const reply = () => answer(host(request));
        if (reader.holding && request.kind === "read") held.push(reply);
        else reply();
      },
      stop: () => {},
    };
  });
  return reader;
}

const show = (text: string) => (
  <div data-testid="scroller" style={{ overflowY: "auto" }}>
    <MarkdownView text={text} className="markdown" />
  </div>
);

const settled = () => waitFor(() => expect(body()).not.toHaveAttribute("aria-busy"));

// The drawn unit at the screen's top: its text and where it stands.
function seen_at_top() {
  const unit = drawn_units().find((element) => element.getBoundingClientRect().bottom > 0);
  return unit && { text: unit.textContent, top: unit.getBoundingClientRect().top };
}
// The member scrolls far into the text, and the window draws there.
async function scroll_to_the_middle() {
  await act(async () => {
    scroller().scrollTop = 200_000;
    scroller().dispatchEvent(new Event("scroll"));
  });
  await waitFor(() => expect(seen_at_top()?.top).toBeLessThanOrEqual(0));
  await settled();
}

const standing = (text: string | null) =>
  drawn_units()
    .find((unit) => unit.textContent === text)
    ?.getBoundingClientRect().top;

describe("a polled text that changes", () => {
  beforeEach(lay_out);
  afterEach(() => {
    vi.restoreAllMocks();
    replace_markdown_reader(in_thread_reader());
  });

  it("keeps its drawing until the new one where the reader is is read, and the reader's place to the line", async () => {
    expect(chapters().length).toBeGreaterThan(WHOLE_CHARS);
    const reader = holding_reader();
    const { rerender } = render(show(chapters()));
    await settled();
    await scroll_to_the_middle();
    const seen = seen_at_top()!;

    reader.holding = true;
    rerender(show(chapters(true)));
    // The new text is cut and its pieces asked for: the last drawing stands meanwhile.
    await waitFor(() => expect(body()).toHaveAttribute("aria-busy"));
    expect(drawn_units().length).toBeGreaterThan(0);
    expect(standing(seen.text)).toBeCloseTo(seen.top, 3);

    reader.holding = false;
    act(() => reader.release());
    await settled();
    expect(standing(seen.text)).toBeCloseTo(seen.top, 3);
    expect(body().textContent).not.toContain("改写后");
  });

  it("keeps the elements that hold the member's caret through a new reading, far from the view", async () => {
    const reader = holding_reader();
    const { rerender } = render(show(chapters()));
    await settled();
    // The member clicked in the text near its start, then scrolled far below.
    const clicked = drawn_units()[1].querySelector("p")!.firstChild as Text;
    await act(async () => {
      getSelection()!.collapse(clicked, 2);
      document.dispatchEvent(new Event("selectionchange"));
    });
    await scroll_to_the_middle();
    expect(clicked.isConnected).toBe(true);

    // The text grows at its end; its pieces are read only once asked for, all at once.
    reader.holding = true;
    rerender(show(chapters() + "\n\n## 补充\n\n新的一段。"));
    await waitFor(() => expect(body()).toHaveAttribute("aria-busy"));
    reader.holding = false;
    act(() => reader.release());
    await settled();
    expect(clicked.isConnected).toBe(true);
    expect(getSelection()!.anchorNode).toBe(clicked);
  });

  // A unit drawn again by the new reading before its piece is read holds its room: were that not the
  // height it was drawn at, the page above the reader would change (its position written to make up
  // for it) and change back once the piece came, while the member may be scrolling, when nothing
  // makes up for it.
  it("writes no position and moves nothing above the reader while a grown text's pieces come one by one", async () => {
    const reader = holding_reader();
    const { rerender } = render(show(chapters()));
    await settled();
    await scroll_to_the_middle();
    // The first unit that begins on the screen (a text that grows at its end keeps its units' numbers).
    const first_on_screen = drawn_units().find((element) => element.getBoundingClientRect().top >= 0)!;
    const seen = { unit: first_on_screen.dataset.unit, top: first_on_screen.getBoundingClientRect().top };
    const unit_top = () =>
      body().querySelector(`[data-unit="${seen.unit}"]:not(.cv-result-unit-held)`)!.getBoundingClientRect().top;
    const at = scroller().scrollTop;
    const rows_above = () => [...body().children].filter((row) => row.getBoundingClientRect().bottom <= 0);
    const room_above = () => rows_above().reduce((sum, row) => sum + row.getBoundingClientRect().height, 0);
    const room = room_above();

    reader.holding = true;
    rerender(show(chapters() + "\n\n## 补充\n\n新的一段。"));
    await waitFor(() => expect(body()).toHaveAttribute("aria-busy"));
    let rooms_seen = 0;
    for (let more = true; more;) {
      await act(async () => {
        more = reader.release_one();
      });
      rooms_seen = Math.max(rooms_seen, body().querySelectorAll(".cv-result-unit-held[data-unit]").length);
      expect(scroller().scrollTop).toBe(at);
      expect(room_above()).toBeCloseTo(room, 3);
      // Within a pixel: no one scrolls by less.
      expect(Math.abs(unit_top() - seen.top)).toBeLessThan(1);
    }
    reader.holding = false;
    act(() => reader.release());
    await settled();
    // The new reading was drawn with units waiting for their pieces: the case this is about.
    expect(rooms_seen).toBeGreaterThan(0);
    expect(scroller().scrollTop).toBe(at);
    expect(Math.abs(unit_top() - seen.top)).toBeLessThan(1);
  });
});
