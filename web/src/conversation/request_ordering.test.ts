// @vitest-environment node
import { ReadTicket, ViewTicket } from "./request_ordering";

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
});
