import { act, cleanup, render } from "@testing-library/react";
import { PageRoot } from "./PageRoot";

// The areas' views as a module that comes as soon as it is asked for, with a reader that only notes
// its start; the shell's page is not what is looked at here.
const views = vi.hoisted(() => ({ start_markdown_reader: vi.fn() }));
const load = vi.hoisted(() => vi.fn(() => Promise.resolve(views)));
vi.mock("./area_view", () => ({ AREA_VIEWS: { load } }));
vi.mock("../shell/PageRoot", () => ({ PageRoot: () => <p>页面</p> }));

// Animation frames and idle callbacks run when the test says so; timers too.
function callback_queue<T extends (...args: never[]) => void>() {
  const waiting = new Map<number, T>();
  let last = 0;
  return {
    ask: (callback: T) => (waiting.set(++last, callback), last),
    cancel: (id: number) => void waiting.delete(id),
    take: () => {
      const taken = [...waiting.values()];
      waiting.clear();
      return taken;
    },
  };
}
let frames = callback_queue<FrameRequestCallback>();
let idles = callback_queue<IdleRequestCallback>();
const paint = () => frames.take().forEach((frame) => frame(performance.now()));
const idle = () => idles.take().forEach((callback) => callback({ didTimeout: false, timeRemaining: () => 50 }));

function stub_idle_callbacks(offered: boolean) {
  vi.stubGlobal("requestIdleCallback", offered ? idles.ask : undefined);
  vi.stubGlobal("cancelIdleCallback", offered ? idles.cancel : undefined);
}

beforeEach(() => {
  frames = callback_queue<FrameRequestCallback>();
  idles = callback_queue<IdleRequestCallback>();
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  vi.stubGlobal("requestAnimationFrame", frames.ask);
  vi.stubGlobal("cancelAnimationFrame", frames.cancel);
  load.mockClear();
  views.start_markdown_reader.mockClear();
});
afterEach(() => {
  cleanup(); // while the stand-ins the page cancels with are still in place
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

// The page comes to be idle: by its idle callback, or where there is none, by a frame painted after
// the views came.
const cases: Array<[string, boolean, () => void]> = [
  ["when the page is idle", true, idle],
  ["after the next painted frame where the engine has no idle callbacks", false, () => (paint(), vi.runAllTimers())],
];

describe.each(cases)("the Markdown reader starts %s", (_, offered, become_idle) => {
  beforeEach(() => stub_idle_callbacks(offered));

  it("once the first screen is painted and the areas' views are here, not before", async () => {
    render(<PageRoot />);
    expect(load).not.toHaveBeenCalled();
    paint();
    expect(load).not.toHaveBeenCalled(); // the frame is drawn, its paint not yet over
    vi.runAllTimers();
    expect(load).toHaveBeenCalledTimes(1);

    await act(async () => {}); // the views come
    expect(views.start_markdown_reader).not.toHaveBeenCalled();
    become_idle();
    expect(views.start_markdown_reader).toHaveBeenCalledTimes(1);
  });

  it("not at all when the page is left before it is idle", async () => {
    const { unmount } = render(<PageRoot />);
    paint();
    vi.runAllTimers();
    await act(async () => {});
    unmount();
    become_idle();
    expect(views.start_markdown_reader).not.toHaveBeenCalled();
  });
});
