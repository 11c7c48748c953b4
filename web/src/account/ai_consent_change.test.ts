// @vitest-environment node
import { next_consent_change, type ConsentChange } from "./ai_consent_change";

const held: ConsentChange = { action: "accept", version: "v2", requestId: "first" };

describe("consent change body", () => {
  it.each([
    ["nothing pending", null, "accept", "v2", "fresh"],
    ["the same action on the same notice", held, "accept", "v2", "first"],
    ["another action", held, "withdraw", "v2", "fresh"],
    ["a newer notice", held, "accept", "v3", "fresh"],
  ] as const)("%s", (_case, pending, action, version, requestId) => {
    const change = next_consent_change(pending, action, version, () => "fresh");
    expect(change).toEqual({ action, version, requestId });
  });
});
