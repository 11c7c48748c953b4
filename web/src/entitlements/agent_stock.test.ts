// @vitest-environment node
import {
  allocation_body,
  format_stock_amount,
  fresh_allocation_form,
  restore_allocation_form,
  stock_path,
  with_kind,
} from "./agent_stock";

describe("the allocation form", () => {
  it("starts with a batch reference of its own", () => {
    expect(fresh_allocation_form().reference).toMatch(/^ALLOC-[0-9a-f-]{36}$/);
    expect(fresh_allocation_form().reference).not.toBe(fresh_allocation_form().reference);
  });

  it.each([
    ["nothing stored", null, false],
    ["not JSON", "{", false],
    ["no text reference", JSON.stringify({ agentId: "a1" }), false],
    ["a stored form", JSON.stringify({ reference: "ALLOC-kept", agentId: "a1", count: "3" }), true],
  ])("%s restores the stored form: %s", (_name, stored, kept) => {
    const form = restore_allocation_form(stored);
    expect(form.reference === "ALLOC-kept").toBe(kept);
    expect(form.kind).toBe("purchase");
  });

  it("switching to trial and back empties the amount and voucher and resets the tier", () => {
    const form = { ...fresh_allocation_form(), tier: "coaching", amount: "12.30", paymentReference: "V-001" };
    const trial = with_kind(form, "trial");
    expect(trial).toMatchObject({ tier: "trial", amount: "", paymentReference: "", reference: form.reference });
    expect(with_kind(trial, "purchase")).toMatchObject({ tier: "standard", amount: "", paymentReference: "" });
  });

  it("a trial batch sends tier trial with no amount or voucher; numbers are sent as numbers", () => {
    const form = { ...with_kind(fresh_allocation_form("a1"), "trial"), count: "5", points: "30", amount: "9" };
    expect(allocation_body(form)).toMatchObject({
      agentId: "a1",
      kind: "trial",
      tier: "trial",
      duration: 30,
      unit: "days",
      count: 5,
      points: 30,
      amount: "",
      paymentReference: "",
      confirmed: true,
    });
  });

  it("a purchase sends the amount as typed", () => {
    const form = { ...fresh_allocation_form("a1"), count: "2", points: "100", amount: "12.3", paymentReference: "V-9" };
    expect(allocation_body(form)).toMatchObject({
      kind: "purchase",
      tier: "standard",
      amount: "12.3",
      paymentReference: "V-9",
    });
  });
});

describe("stock formats", () => {
  it.each([
    [null, "免费配额"],
    [123456, "1234.56 元"],
    [0, "0.00 元"],
  ])("%s reads %s", (cents, text) => {
    expect(format_stock_amount(cents)).toBe(text);
  });

  it.each([
    ["", 1, "/agent-stock?page=1"],
    ["a 1", 2, "/agent-stock?agentId=a+1&page=2"],
  ])("agent %j page %s", (agentId, page, path) => {
    expect(stock_path(agentId, page)).toBe(path);
  });
});
