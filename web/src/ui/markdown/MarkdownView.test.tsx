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

// A reader that holds back the reading of pieces while `holding`, until `release`.
function holding_reader() {
  const held: Array<() => void> = [];
  const reader = { holding: false, release: () => held.splice(0).forEach((answer) => answer()) };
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
    await act(async () => {
      scroller().scrollTop = 200_000;
      scroller().dispatchEvent(new Event("scroll"));
    });
    await waitFor(() => expect(seen_at_top()?.top).toBeLessThanOrEqual(0));
    await settled();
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
});
