import { ReadTicket, SingleRunGuard, ViewTicket } from "./request_ordering";

describe("ordering aids", () => {
  it("a view ticket moves on with the path only", () => {
    const ticket = new ViewTicket("/a");
    const value = ticket.capture();
    ticket.route("/a");
    expect(ticket.isCurrent(value)).toBe(true);
    ticket.route("/b");
    expect(ticket.isCurrent(value)).toBe(false);
  });

  it("a read ticket keeps only the latest read current", () => {
    const ticket = new ReadTicket();
    const first = ticket.start();
    const second = ticket.start();
    expect([ticket.isCurrent(first), ticket.isCurrent(second)]).toEqual([false, true]);
    ticket.invalidate();
    expect(ticket.isCurrent(second)).toBe(false);
  });

  it("the single-run guard skips while busy and clears after a failure", async () => {
    const guard = new SingleRunGuard();
    let release = () => undefined as void;
    const first = guard.run(() => new Promise<void>((done) => (release = done)));
    expect(await guard.run(async () => undefined)).toBe(false);
    release();
    expect(await first).toBe(true);
    await expect(guard.run(() => Promise.reject(new Error("x")))).rejects.toThrow("x");
    expect(await guard.run(async () => undefined)).toBe(true);
  });
});
