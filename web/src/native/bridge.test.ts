import { afterEach, describe, expect, it } from "vitest";
import { HOST_API_OBJECT } from "./host_objects";
import { current_device, is_native_host, login_device, native_invoke, start_bridge } from "./bridge";
import { install_fake_native_host, native_json, ready_lifecycle_state } from "./testing/fake_native_host";

const DEVICE = { platform: "windows", deviceId: "0b7c6a1e-2f4d-4e61-9c3a-5d2e8f1a7b90" };
let host: ReturnType<typeof install_fake_native_host> | undefined;

afterEach(() => {
  host?.remove();
  host = undefined;
  localStorage.clear();
});

describe("start_bridge", () => {
  it("in browser mode finishes at once without calling anything and keeps no device", async () => {
    expect(is_native_host()).toBe(false);
    await start_bridge();
    expect(() => current_device()).toThrow("安装版尚未完成设备连接。");
  });

  it.each([
    ["recovery required", { mode: "recovery_required" }],
    ["deletion pending", { deletionPending: true }],
    ["clean-up pending", { cleanupPending: true }],
    ["restart required", { restartRequired: true }],
  ])("stops without reading the device when %s", async (_case, state) => {
    host = install_fake_native_host({
      native_lifecycle_state: () => ready_lifecycle_state(state),
      native_device: () => DEVICE,
    });
    await start_bridge();
    expect(host.calls.map((call) => call.command)).toEqual(["native_lifecycle_state"]);
    expect(() => current_device()).toThrow("安装版尚未完成设备连接。");
  });

  it("reads the lifecycle state first, then keeps a copy of the device record", async () => {
    host = install_fake_native_host({
      native_lifecycle_state: () => ready_lifecycle_state(),
      native_device: () => ({ ...DEVICE }),
    });
    await start_bridge();
    expect(host.calls.map((call) => call.command)).toEqual(["native_lifecycle_state", "native_device"]);
    const copy = current_device();
    expect(copy).toEqual(DEVICE);
    copy.deviceId = "changed";
    expect(current_device().deviceId).toBe(DEVICE.deviceId);
    expect(login_device()).toEqual(DEVICE);
  });

  it.each([
    ["no answer", null],
    ["an unknown platform", { platform: "linux", deviceId: "x" }],
    ["an empty identifier", { platform: "windows", deviceId: "" }],
    ["a numeric identifier", { platform: "windows", deviceId: 7 }],
  ])("fails with the device text for %s", async (_case, answer) => {
    host = install_fake_native_host({
      native_lifecycle_state: () => ready_lifecycle_state(),
      native_device: () => answer,
    });
    await expect(start_bridge()).rejects.toThrow("安装版设备信息无效，请联系支持人员。");
    expect(() => current_device()).toThrow("安装版尚未完成设备连接。");
  });

  it("fails with the text of a refused native_device and forgets the earlier record", async () => {
    host = install_fake_native_host({
      native_lifecycle_state: () => ready_lifecycle_state(),
      native_device: () => DEVICE,
    });
    await start_bridge();
    host.handlers.native_device = () => {
      throw "当前系统仅供编译检查，登录请使用 Windows 或安卓安装版";
    };
    await expect(start_bridge()).rejects.toThrow("当前系统仅供编译检查，登录请使用 Windows 或安卓安装版");
    expect(() => current_device()).toThrow("安装版尚未完成设备连接。");
  });

  it.each([
    ["a failed lifecycle call", () => Promise.reject("boom"), "操作结果尚未确认，请先查询原申请状态。"],
    ["a malformed lifecycle state", () => native_json(200, { mode: "ready" }), "安装版安全状态无效，请重新打开软件。"],
    ["a refused lifecycle state", () => native_json(500, { error: "服务异常" }), "服务异常"],
  ])("fails start-up with %s", async (_case, handler, text) => {
    host = install_fake_native_host({ native_lifecycle_state: handler, native_device: () => DEVICE });
    await expect(start_bridge()).rejects.toThrow(text);
    expect(host.calls.map((call) => call.command)).toEqual(["native_lifecycle_state"]);
  });

  it("reports a missing invoke function as the connection-component text", async () => {
    host = install_fake_native_host();
    delete (window as unknown as Record<string, unknown>)[HOST_API_OBJECT];
    expect(is_native_host()).toBe(true);
    expect(() => native_invoke()).toThrow("安装版连接组件不可用，请重新打开软件。");
    await expect(start_bridge()).rejects.toThrow("安装版连接组件不可用，请重新打开软件。");
  });
});

describe("login_device in browser mode", () => {
  it("keeps one random review device across calls", () => {
    const first = login_device();
    expect(first.platform).toBe("windows");
    expect(first.deviceId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(localStorage.getItem("corvala-review-device")).toBe(first.deviceId);
    expect(login_device()).toEqual(first);
  });

  it("refuses a stored identifier that is blank", () => {
    localStorage.setItem("corvala-review-device", "   ");
    expect(() => login_device()).toThrow("无法保存本机登录标识，请允许浏览器保存网站数据后再登录。");
  });

  it("refuses when the storage cannot be written", () => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
    try {
      expect(() => login_device()).toThrow("无法保存本机登录标识，请允许浏览器保存网站数据后再登录。");
    } finally {
      Storage.prototype.setItem = original;
    }
  });
});
