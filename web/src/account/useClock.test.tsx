import { act, renderHook } from "@testing-library/react";
import { useClock } from "./useClock";

const NOW = 1_750_000_000_000;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date", "setInterval", "clearInterval"] });
  vi.setSystemTime(NOW);
});

afterEach(() => {
  vi.useRealTimers();
});

describe("the clock", () => {
  it.each<[string, number, number[]]>([
    ["with nothing to count down it renders nothing", 0, []],
    ["a deadline passed already renders nothing", NOW - 1, []],
    ["a countdown ticks each second until its end, then stops", NOW + 2_500, [NOW + 1_000, NOW + 2_000, NOW + 3_000]],
  ])("%s", (_name, until, ticks) => {
    const seen: number[] = [];
    renderHook(() => {
      const now = useClock(until);
      seen.push(now);
    });
    const first = seen.length;
    for (let second = 0; second < 10; second += 1) act(() => vi.advanceTimersByTime(1_000));
    expect(seen.slice(first)).toEqual(ticks);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a later deadline starts it again", () => {
    const { result, rerender } = renderHook(({ until }) => useClock(until), { initialProps: { until: 0 } });
    act(() => vi.advanceTimersByTime(3_000));
    expect(vi.getTimerCount()).toBe(0);
    rerender({ until: NOW + 5_000 });
    act(() => vi.advanceTimersByTime(1_000));
    expect(result.current).toBe(NOW + 4_000);
    expect(vi.getTimerCount()).toBe(1);
  });
});
