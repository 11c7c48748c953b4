import { act, render, screen } from "@testing-library/react";
import { Profiler } from "react";
import type { RequestFunction } from "../native/request_client";
import { PointsLedger } from "./PointsLedger";

const entry = (id: string, delta: number) => ({
  id,
  title: "预留",
  delta,
  taskId: id,
  status: "running",
  details: [{ id: id + "-d", kind: "gift", reason: "reserve", delta }],
});
const page = (...items: ReturnType<typeof entry>[]) => ({ total: items.length, page: 1, pages: 1, items });

afterEach(() => {
  vi.useRealTimers();
});

/** Shows the ledger, lets its first read land, then counts the commits of four more reads whose
 *  replies `later` gives (a new object each time, as a reply parsed from the wire is). */
async function renders_of_four_reads(later: () => ReturnType<typeof page>) {
  vi.useFakeTimers();
  const request = vi.fn(async () => structuredClone(request.mock.calls.length < 2 ? page(entry("t1", -3)) : later()));
  const onRender = vi.fn();
  render(
    <Profiler id="ledger" onRender={onRender}>
      <PointsLedger
        request={request as unknown as RequestFunction}
        page={1}
        onPageChange={() => undefined}
        focusId={null}
        onOpen={() => undefined}
      />
    </Profiler>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(screen.getByText("共 1 条记录")).toBeTruthy();
  const shown = onRender.mock.calls.length;
  for (let read = 0; read < 4; read += 1) await act(() => vi.advanceTimersByTimeAsync(5_000));
  expect(request).toHaveBeenCalledTimes(5);
  return onRender.mock.calls.length - shown;
}

describe("the ledger's five-second read", () => {
  it("an unchanged page renders nothing after React's one check of equal state", async () => {
    // React may render once more right after an update before it bails out on equal state;
    // storing each reply as read rendered all four times.
    expect(await renders_of_four_reads(() => page(entry("t1", -3)))).toBeLessThanOrEqual(1);
    expect(screen.getByText("共 1 条记录")).toBeTruthy();
  });

  it("each changed page is shown", async () => {
    let total = 1;
    const growing = () => {
      total += 1;
      return page(...Array.from({ length: total }, (_, index) => entry("t" + index, -index)));
    };
    expect(await renders_of_four_reads(growing)).toBeGreaterThanOrEqual(4);
    expect(screen.getByText("共 5 条记录")).toBeTruthy();
  });
});
