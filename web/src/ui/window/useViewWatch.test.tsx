import { act, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useViewWatch } from "./useViewWatch";

// Frames come only when the test lets them, so that a render can fall between a move and its frame.
let frames: Map<number, FrameRequestCallback>;
const run_frames = () =>
  act(() => {
    const due = [...frames.values()];
    frames.clear();
    due.forEach((frame) => frame(performance.now()));
  });

// The callbacks are new at every render, as a window's are when its items' lengths are.
function Watched({ render_count, framed }: { render_count: number; framed: (render: number) => void }) {
  const box = useRef<HTMLDivElement>(null);
  useViewWatch(box, true, {
    moved: () => {},
    resized: () => {},
    framed: () => framed(render_count),
    paused: () => false,
  });
  return (
    <div data-testid="scroller" style={{ overflowY: "auto" }}>
      <div ref={box} />
    </div>
  );
}

describe("the view's watch", () => {
  beforeEach(() => {
    frames = new Map();
    let next = 0;
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((frame) => {
      frames.set(++next, frame);
      return next;
    });
    vi.spyOn(window, "cancelAnimationFrame").mockImplementation((handle) => void frames.delete(handle));
  });
  afterEach(() => vi.restoreAllMocks());

  it("keeps the frame a scroll asked for through a render before it, and hears it with the latest callbacks", () => {
    const framed = vi.fn();
    const { rerender } = render(<Watched render_count={1} framed={framed} />);
    act(() => void screen.getByTestId("scroller").dispatchEvent(new Event("scroll")));
    rerender(<Watched render_count={2} framed={framed} />);
    run_frames();
    expect(framed.mock.calls).toEqual([[2]]);
    // One frame for the moves before it, and the next move asks for another.
    act(() => void screen.getByTestId("scroller").dispatchEvent(new Event("scroll")));
    act(() => void screen.getByTestId("scroller").dispatchEvent(new Event("scroll")));
    run_frames();
    expect(framed.mock.calls).toEqual([[2], [2]]);
  });
});
