// @vitest-environment node
import { challenge_body, phone_purpose, purposes_missing, read_phone_status, type PhoneStatus } from "./phone_flow";

const device = { platform: "windows", deviceId: "dev-1" };
const status = (bound: boolean, availablePurposes: string[]): PhoneStatus => ({
  bound,
  maskedPhone: "",
  availablePurposes,
});
const proof = { verifiedChallengeId: "old-ok", expiresAt: 9 };

describe("phone flow", () => {
  it.each([
    ["unread", null, null, "bind"],
    ["not bound", status(false, ["bind"]), null, "bind"],
    ["bound, old phone unproven", status(true, []), null, "change_old"],
    ["bound, old phone proven", status(true, []), proof, "change_new"],
  ] as const)("purpose when %s", (_case, current, held, purpose) => {
    expect(phone_purpose(current, held)).toBe(purpose);
  });

  it.each([
    ["bind offered", status(false, ["bind"]), false],
    ["bind not offered", status(false, ["change_old", "change_new"]), true],
    ["change fully offered", status(true, ["change_old", "change_new"]), false],
    ["change_new missing", status(true, ["change_old"]), true],
    ["change_old missing", status(true, ["change_new"]), true],
  ])("purposes missing when %s", (_case, current, missing) => {
    expect(purposes_missing(current)).toBe(missing);
  });

  it("builds each step's challenge body with its own fields, in order", () => {
    const input = { phone: " 13900000002 ", password: " pw ", proof };
    expect(Object.entries(challenge_body("bind", device, input, "r"))).toEqual([
      ["platform", "windows"],
      ["deviceId", "dev-1"],
      ["purpose", "bind"],
      ["requestId", "r"],
      ["phone", "13900000002"],
      ["currentPassword", " pw "],
    ]);
    expect(Object.keys(challenge_body("change_old", device, input, "r"))).toEqual([
      "platform",
      "deviceId",
      "purpose",
      "requestId",
      "currentPassword",
    ]);
    expect(challenge_body("change_new", device, input, "r")).toEqual({
      platform: "windows",
      deviceId: "dev-1",
      purpose: "change_new",
      requestId: "r",
      phone: "13900000002",
      verifiedChallengeId: "old-ok",
    });
  });

  it("refuses a status reply without its bound flag", () => {
    expect(() => read_phone_status({ maskedPhone: "138****0000" })).toThrow("手机号状态格式无效，请重新读取。");
    expect(
      read_phone_status({ bound: true, maskedPhone: "138****0000", availablePurposes: ["change_old", 3] }),
    ).toEqual({
      bound: true,
      maskedPhone: "138****0000",
      version: undefined,
      availablePurposes: ["change_old"],
    });
  });
});
