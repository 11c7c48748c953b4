// @vitest-environment node
import { describe, expect, it } from "vitest";
import { membership_expired } from "./membership";

const NOW = Date.UTC(2025, 5, 1);
const member = (expires?: number | null) => ({ id: "m", username: "13800000000", role: "member", expires });

describe("membership_expired", () => {
  it.each([
    ["points model, never opened", undefined, false, true],
    ["points model, expiry null", null, false, true],
    ["points model, ended before now", NOW - 1, false, true],
    ["points model, ends right now", NOW, false, true],
    ["points model, still running", NOW + 1, false, false],
    ["cost-based, never opened", undefined, true, false],
    ["cost-based, ended", NOW - 1, true, false],
  ])("%s", (_, expires, costBased, expired) => {
    expect(membership_expired(member(expires), costBased, NOW)).toBe(expired);
  });
});
