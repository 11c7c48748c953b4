import { afterEach, describe, expect, it } from "vitest";
import { start_bridge } from "./bridge";
import { is_companion_platform, is_companion_role_refused, rewrite_insufficient_points } from "./companion";
import { RequestError } from "./request_error";
import { install_fake_native_host, ready_lifecycle_state } from "./testing/fake_native_host";

let host: ReturnType<typeof install_fake_native_host> | undefined;
afterEach(async () => {
  host?.remove();
  host = undefined;
  await start_bridge();
});

async function start_on(platform: string) {
  host = install_fake_native_host({
    native_lifecycle_state: () => ready_lifecycle_state(),
    native_device: () => ({ platform, deviceId: "4c1f0f8e-7d51-4e7c-9b1e-2a7d9e0c5f13" }),
  });
  await start_bridge();
}

describe("companion rules", () => {
  it.each([
    ["windows", false],
    ["android", false],
    ["ios", true],
  ])("the device platform %s is the companion shell: %s", async (platform, expected) => {
    await start_on(platform);
    expect(is_companion_platform()).toBe(expected);
  });

  it("is never the companion shell in a plain browser", () => {
    expect(is_companion_platform()).toBe(false);
  });

  it.each([
    [true, "member", false],
    [true, "technical", true],
    [true, "teacher", true],
    [false, "technical", false],
  ])("companion %s with role %s is refused: %s", (companion, role, refused) => {
    expect(is_companion_role_refused(companion, role)).toBe(refused);
  });

  it("rewords the insufficient-points texts only in the companion shell and keeps every field", async () => {
    const failure = new RequestError("积分不足，请联系总部", {
      status: 402,
      code: "POINTS",
      details: { need: 3 },
      retryable: false,
      outcomeUnknown: false,
    });
    const inner = Object.assign((_path: string, _body?: unknown) => Promise.reject(failure), {
      download: () => Promise.resolve(new Blob()),
    });
    const companion = rewrite_insufficient_points(inner, () => true);
    const reworded = await companion("/tasks", {}).catch((error: unknown) => error);
    expect(reworded).toBeInstanceOf(RequestError);
    expect(reworded).toMatchObject({
      message: "当前可用积分不足，本次无法提交。",
      status: 402,
      code: "POINTS",
      details: { need: 3 },
      retryable: false,
      outcomeUnknown: false,
    });
    expect((reworded as Error).stack).toBe(failure.stack);
    expect(companion.download).toBe(inner.download);
    const desktop = rewrite_insufficient_points(inner, () => false);
    await expect(desktop("/tasks", {})).rejects.toBe(failure);
  });
});
