import { act, render, screen } from "@testing-library/react";
import { useFirstFrameDrawn } from "./useFirstFrameDrawn";

function Page() {
  const drawn = useFirstFrameDrawn();
  return <p>{drawn ? "drawn" : "first frame"}</p>;
}

describe("a page's first frame", () => {
  it("is rendered without what comes after it, which follows once that frame has been drawn", () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    vi.useFakeTimers();
    try {
      render(<Page />);
      expect(screen.getByText("first frame")).toBeInTheDocument();
      expect(frames).toHaveLength(1);
      // The frame's own callbacks run before it is drawn: still the first frame's content.
      frames[0](0);
      expect(screen.getByText("first frame")).toBeInTheDocument();
      act(() => vi.runAllTimers());
      expect(screen.getByText("drawn")).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
      vi.restoreAllMocks();
    }
  });
});
