import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PLAIN_LINE_CHARS } from "../ui/limits";
import { Reader } from "../ui/Reader";
import { ResultBody } from "./ResultBody";
import { chapter_text } from "./testing/chapter_text";
import { replace_markdown_reader } from "../ui/markdown/reading";
import { in_thread_reader } from "../ui/markdown/testing/in_thread_reader";

// What the reader is asked to read: every read of a piece is one.
const markdown_parses = { count: 0 };
const counting = in_thread_reader((request) => {
  if (request.kind === "read") markdown_parses.count += 1;
});

const SCREEN = 800;

// 120 chapters of about 500 characters: long enough to keep only what is near the screen drawn.
const TEXT = chapter_text(120, "先看花茎，再看花瓣。".repeat(50));

// A page laid out the way the engine would: a scroller showing 800 px; a drawn piece as tall as
// half its characters plus 40 px per heading, the room held for units not drawn as tall as it is told.
function lay_out() {
  const box = (top: number, height: number) => ({ top, height, bottom: top + height }) as DOMRect;
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.dataset.testid === "scroller" ? SCREEN : 0;
  });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (this.dataset.testid === "scroller") return box(0, SCREEN);
    if (this.classList.contains("markdown")) return box(-scroller().scrollTop, 0);
    if (this.classList.contains("cv-result-unit-held")) return box(0, parseFloat(this.style.height));
    if (this.classList.contains("cv-result-unit")) {
      return box(0, (this.textContent?.length ?? 0) / 2 + 40 * this.querySelectorAll("h2").length);
    }
    return box(0, 0);
  });
}

const scroller = () => screen.getByTestId("scroller");
const held = () => Array.from(document.querySelectorAll<HTMLElement>(".cv-result-unit-held"));
const units = () => Array.from(document.querySelectorAll<HTMLElement>(".cv-result-unit"));
const drawn = () => units().filter((unit) => !unit.classList.contains("cv-result-unit-held"));
const height = (element: HTMLElement) => element.getBoundingClientRect().height;

function open(text: string) {
  render(
    <div data-testid="scroller" style={{ overflowY: "auto" }}>
      <Reader>
        <ResultBody text={text} />
      </Reader>
    </div>,
  );
}

async function scroll_to(top: number) {
  await act(async () => {
    scroller().scrollTop = top;
    scroller().dispatchEvent(new Event("scroll"));
  });
}

const drawn_all = () => waitFor(() => expect(document.querySelector(".markdown[aria-busy]")).toBeNull());

describe("a long result's body", () => {
  beforeEach(() => {
    lay_out();
    markdown_parses.count = 0;
    replace_markdown_reader(counting);
    HTMLElement.prototype.scrollIntoView = vi.fn();
  });
  afterEach(() => vi.restoreAllMocks());

  it("draws the units near the screen and holds the others' room, at their measured heights once drawn", async () => {
    open(TEXT);
    await drawn_all();
    // At the top: the first screen and a screen and a half below it, the rest held as one room.
    expect(screen.getByRole("heading", { name: "第1节" })).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "第60节" })).toBeNull();
    const at_top = drawn().map(height);
    expect(at_top.length).toBeGreaterThan(0);
    expect(held()).toHaveLength(1);
    expect(units().at(-1)).toHaveClass("cv-result-unit-held");

    // Far down: the units there are drawn, those at the top held at least at the heights they were
    // drawn at.
    await scroll_to(59 * 295);
    await waitFor(() => expect(screen.getByRole("heading", { name: "第60节" })).toBeInTheDocument());
    await drawn_all();
    expect(screen.queryByRole("heading", { name: "第1节" })).toBeNull();
    expect(units()[0]).toHaveClass("cv-result-unit-held");
    expect(units()[0].dataset.gap).toBe("0");
    expect(height(units()[0])).toBeGreaterThanOrEqual(at_top.reduce((sum, unit) => sum + unit, 0));
    expect(drawn().length).toBeLessThan(12);

    // Back at the top, the first units are drawn again as they were, without being read again.
    const parsed = markdown_parses.count;
    await scroll_to(0);
    await waitFor(() => expect(screen.getByRole("heading", { name: "第1节" })).toBeInTheDocument());
    await drawn_all();
    expect(drawn().map(height).slice(0, at_top.length)).toEqual(at_top);
    expect(markdown_parses.count).toBe(parsed);
  });

  it("takes the reader to a chapter not drawn: draws its piece and scrolls to its heading", async () => {
    open(TEXT);
    await drawn_all();
    await waitFor(() => expect(screen.getByText("章节导航 120 节")).toBeInTheDocument());
    expect(screen.queryByRole("heading", { name: "第118节" })).toBeNull();

    fireEvent.click(screen.getByText("章节导航 120 节"));
    const button = await screen.findByRole("button", { name: /第118节/ });
    fireEvent.click(button);
    const heading = await screen.findByRole("heading", { name: "第118节" });
    await waitFor(() => expect(HTMLElement.prototype.scrollIntoView).toHaveBeenCalled());
    const scrolled = vi.mocked(HTMLElement.prototype.scrollIntoView).mock.contexts;
    expect(scrolled.at(-1)).toBe(heading);
    expect(document.activeElement).toBe(heading);
  });

  it("draws a line too long to read as Markdown a piece at a time, as its plain text", async () => {
    const line = "先看花茎，**再看**花瓣。".repeat(100_000);
    const longest_drawn = () => Math.max(...drawn().map((unit) => unit.textContent?.length ?? 0));
    const drawn_chars = () => drawn().reduce((sum, unit) => sum + (unit.textContent?.length ?? 0), 0);
    open(line);
    // At first only the text's beginning is drawn, in short runs.
    expect(drawn().length).toBeGreaterThan(0);
    expect(drawn_chars()).toBeLessThan(line.length / 20);
    expect(longest_drawn()).toBeLessThanOrEqual(2 * PLAIN_LINE_CHARS);
    await drawn_all();
    // The units not drawn hold their room: half a pixel a character, as those drawn came out.
    const room = held().reduce((sum, gap) => sum + height(gap), 0);
    expect(room / ((line.length - drawn_chars()) / 2)).toBeCloseTo(1, 2);
    expect(longest_drawn()).toBeLessThanOrEqual(2 * PLAIN_LINE_CHARS);
    expect(document.querySelector(".cv-result-body strong")).toBeNull();
    expect(drawn()[0].textContent).toBe(line.slice(0, drawn()[0].textContent?.length));
  });

  it("draws a result that is not long whole, with no boxes held", async () => {
    open(TEXT.slice(0, 20_000));
    await drawn_all();
    expect(units().length).toBeGreaterThan(5);
    expect(held()).toHaveLength(0);
    expect(screen.getByRole("heading", { name: "第40节" })).toBeInTheDocument();
  });
});
