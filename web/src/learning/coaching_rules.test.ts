// @vitest-environment node
import { cardControls, isPastSession } from "./coaching_rules";

const NOW = Date.parse("2025-05-01T02:00:00Z");
const LATER = NOW + 3_600_000;
const EARLIER = NOW - 3_600_000;

describe("coaching card controls per role and state", () => {
  it.each([
    // role, status, starts, confirm, recordResult, cancel, pastProposal
    ["member", "proposed", LATER, true, "none", true, false],
    ["member", "proposed", EARLIER, false, "none", true, true],
    ["member", "confirmed", LATER, false, "none", true, false],
    ["member", "completed", EARLIER, false, "none", false, false],
    ["assistant", "proposed", LATER, false, "none", true, false],
    ["assistant", "confirmed", LATER, false, "waiting", true, false],
    ["assistant", "confirmed", EARLIER, false, "ready", true, false],
    ["assistant", "cancelled", EARLIER, false, "none", false, false],
    ["teacher", "proposed", LATER, false, "none", false, false],
    ["teacher", "confirmed", EARLIER, false, "none", false, false],
  ] as const)(
    "%s sees a %s session starting %s",
    (role, status, starts, confirm, recordResult, cancel, pastProposal) => {
      expect(cardControls(role, { status, starts }, NOW)).toEqual({ confirm, recordResult, cancel, pastProposal });
    },
  );
});

describe("a course message's session is past", () => {
  it.each([
    ["a confirmed hour that began half an hour ago", "confirmed", NOW - 30 * 60_000, 60, false],
    ["a confirmed hour that ended", "confirmed", NOW - 61 * 60_000, 60, true],
    ["one ending exactly now", "confirmed", NOW - 60 * 60_000, 60, true],
    ["a proposed time that passed a minute ago, whatever its length", "proposed", NOW - 60_000, 180, true],
    ["a proposed time still ahead", "proposed", NOW + 60_000, 30, false],
  ])("%s", (_, status, starts, duration, past) => {
    expect(isPastSession({ status, starts, duration }, NOW)).toBe(past);
  });
});
