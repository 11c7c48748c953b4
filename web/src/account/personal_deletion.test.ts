// @vitest-environment node
import { receipt_matches, type DeletionRequest } from "./personal_deletion";

const sent: DeletionRequest = { kind: "note", id: "n1", requestId: "r1", confirmed: true };

describe("deletion receipt", () => {
  it.each([
    ["the matching receipt", { deleted: true, requestId: "r1", id: "n1", kind: "note" }, true],
    ["another request id", { deleted: true, requestId: "r2", id: "n1", kind: "note" }, false],
    ["another item", { deleted: true, requestId: "r1", id: "n2", kind: "note" }, false],
    ["another kind", { deleted: true, requestId: "r1", id: "n1", kind: "task" }, false],
    ["deleted not exactly true", { deleted: "true", requestId: "r1", id: "n1", kind: "note" }, false],
    ["no reply body", null, false],
  ])("%s", (_case, reply, matches) => {
    expect(receipt_matches(reply, sent)).toBe(matches);
  });
});
