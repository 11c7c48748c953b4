import { opening_receipt, read_pending_opening, store_pending_opening } from "./membership_opening";

describe("the pending opening", () => {
  const plan = {
    body: {
      accountId: "m1",
      kind: "addon" as const,
      reference: "A1",
      reason: "已收款",
      paymentConfirmed: true as const,
    },
    memberName: "王小店",
  };
  afterEach(() => localStorage.clear());

  it("comes back for the same operator only", () => {
    store_pending_opening("op1", plan);
    expect(read_pending_opening("op1")).toEqual(plan);
    expect(read_pending_opening("op2")).toBeNull();
  });

  it.each([
    ["not JSON", "{"],
    ["an unknown kind", JSON.stringify({ ...plan, body: { ...plan.body, kind: "gold" } })],
    ["payment not confirmed", JSON.stringify({ ...plan, body: { ...plan.body, paymentConfirmed: "yes" } })],
  ])("%s counts as no record", (_name, stored) => {
    localStorage.setItem("selvane-cost-membership-pending:op1", stored);
    expect(read_pending_opening("op1")).toBeNull();
  });

  it("a reply without an expiry makes a receipt without one", () => {
    expect(opening_receipt({ kind: "addon", priceFen: 2950 }, plan)).toEqual({
      memberName: "王小店",
      kind: "addon",
      priceFen: 2950,
      reference: "A1",
      expiresAt: null,
    });
  });
});
