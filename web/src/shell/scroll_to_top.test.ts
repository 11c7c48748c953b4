import { scroll_to_top_next_frame } from "./scroll_to_top";

describe("the scroll reset on a change of view", () => {
  let frames: FrameRequestCallback[];
  let scrolled: ReturnType<typeof vi.spyOn>;
  let main: HTMLElement;

  beforeEach(() => {
    frames = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    vi.spyOn(window, "cancelAnimationFrame").mockImplementation((id) => frames.splice(id - 1, 1, () => undefined));
    scrolled = vi.spyOn(window, "scrollTo").mockImplementation(() => undefined);
    main = document.createElement("div");
    main.className = "main-shell";
    document.body.append(main);
    main.scrollTop = 300;
  });
  afterEach(() => {
    main.remove();
    vi.restoreAllMocks();
  });

  const next_frame = () => frames.splice(0).forEach((callback) => callback(performance.now()));

  it("touches no scroll position while the view's effects run, and resets both in the next frame", () => {
    scroll_to_top_next_frame();
    expect(scrolled).not.toHaveBeenCalled();
    expect(main.scrollTop).toBe(300);
    next_frame();
    expect(scrolled).toHaveBeenCalledWith(0, 0);
    expect(main.scrollTop).toBe(0);
  });

  it("makes no reset once the view has changed again or the frame is gone", () => {
    const cleanup = scroll_to_top_next_frame();
    cleanup();
    next_frame();
    expect(scrolled).not.toHaveBeenCalled();
    expect(main.scrollTop).toBe(300);
  });
});
