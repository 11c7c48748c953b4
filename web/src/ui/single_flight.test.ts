// @vitest-environment node
import { single_flight } from "./single_flight";

describe("one run at a time", () => {
  it("skips while busy and clears after a failure", async () => {
    const guard = single_flight();
    let release = () => undefined as void;
    const first = guard.run(() => new Promise<void>((done) => (release = done)));
    expect(await guard.run(async () => undefined)).toBe(false);
    release();
    expect(await first).toBe(true);
    await expect(guard.run(() => Promise.reject(new Error("x")))).rejects.toThrow("x");
    expect(await guard.run(async () => undefined)).toBe(true);
  });
});
