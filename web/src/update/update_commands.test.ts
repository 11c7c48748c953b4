import { afterEach, describe, expect, it } from "vitest";
import { install_fake_native_host } from "../native/testing/fake_native_host";
import {
  check_for_update,
  progress_text,
  read_app_version,
  read_update_progress,
  start_update_install,
} from "./update_commands";

let host: ReturnType<typeof install_fake_native_host> | undefined;
afterEach(() => {
  host?.remove();
  host = undefined;
});

const refuse = (failure: unknown) => () => {
  throw failure;
};

describe("read_app_version", () => {
  it.each([
    ["1.2.4", "1.2.4"],
    ["1.3.0-beta.2", "1.3.0-beta.2"],
    ["2.0.1+build-7", "2.0.1+build-7"],
    ["v1.2.4", undefined],
    ["1.2", undefined],
    ["1.2.4-", undefined],
    ["1.2.4 beta", undefined],
    [124, undefined],
  ])("answers %j as %j", async (answer, version) => {
    host = install_fake_native_host({ native_app_version: () => answer });
    await expect(read_app_version()).resolves.toBe(version);
  });

  it("answers nothing when the command fails", async () => {
    host = install_fake_native_host({ native_app_version: refuse("窗口无权访问服务") });
    await expect(read_app_version()).resolves.toBeUndefined();
  });

  it("answers nothing in browser mode", async () => {
    await expect(read_app_version()).resolves.toBeUndefined();
  });
});

describe("check_for_update", () => {
  it("returns the native answer, with absent texts as null", async () => {
    host = install_fake_native_host({
      native_check_update: () => ({ currentVersion: "1.2.4", availableVersion: "1.3.0", platform: "windows" }),
    });
    await expect(check_for_update()).resolves.toEqual({
      currentVersion: "1.2.4",
      availableVersion: "1.3.0",
      notes: null,
      platform: "windows",
    });
    expect(host.calls).toEqual([{ command: "native_check_update", args: {} }]);
  });

  it.each([
    [null],
    ["1.2.4"],
    [{ availableVersion: null, notes: null, platform: "windows" }],
    [{ currentVersion: 124, availableVersion: null, notes: null, platform: "windows" }],
    [{ currentVersion: "1.2.4", availableVersion: null, notes: null, platform: "ios" }],
    [{ currentVersion: "1.2.4", availableVersion: null, notes: null }],
  ])("refuses the malformed answer %j", async (answer) => {
    host = install_fake_native_host({ native_check_update: () => answer });
    await expect(check_for_update()).rejects.toThrow("更新信息格式无效");
  });

  it("passes the native failure text on", async () => {
    host = install_fake_native_host({ native_check_update: refuse("暂时无法连接更新服务，请稍后重试") });
    await expect(check_for_update()).rejects.toBe("暂时无法连接更新服务，请稍后重试");
  });

  it("returns nothing in browser mode", async () => {
    await expect(check_for_update()).resolves.toBeUndefined();
  });
});

describe("start_update_install", () => {
  it("asks for the installation without a permission resume and passes a failure on", async () => {
    host = install_fake_native_host({ native_install_update: refuse("当前已经是最新版本") });
    await expect(start_update_install()).rejects.toBe("当前已经是最新版本");
    expect(host.calls).toEqual([{ command: "native_install_update", args: { resumeAfterPermission: false } }]);
  });
});

describe("read_update_progress", () => {
  it("returns a well-formed record", async () => {
    const record = { phase: "downloading", downloadedBytes: 10, totalBytes: 20 };
    host = install_fake_native_host({ native_update_progress: () => record });
    await expect(read_update_progress()).resolves.toEqual(record);
  });

  it.each([
    [null],
    [{ phase: 1, downloadedBytes: 0, totalBytes: 0 }],
    [{ phase: "idle", downloadedBytes: "0", totalBytes: 0 }],
    [{ phase: "idle", downloadedBytes: 0 }],
    [{ phase: "idle", downloadedBytes: 0, totalBytes: Infinity }],
  ])("refuses %j", async (answer) => {
    host = install_fake_native_host({ native_update_progress: () => answer });
    await expect(read_update_progress()).rejects.toThrow("更新进度格式无效");
  });
});

describe("progress_text", () => {
  it.each([
    ["checking", 0, 0, "正在检查已下载的更新包…"],
    ["downloading", 1_572_864, 3_145_728, "正在下载更新包 50%（1.5 MB / 3.0 MB）…"],
    ["downloading", 5_000_000, 3_145_728, "正在下载更新包 100%（4.8 MB / 3.0 MB）…"],
    ["downloading", 1_048_575, 1_048_576, "正在下载更新包 99%（1.0 MB / 1.0 MB）…"],
    ["downloading", 0, 52_428_800, "正在下载更新包 0%（0.0 MB / 50.0 MB）…"],
    ["downloading", 4096, 0, "正在下载更新包…"],
    ["installing", 0, 0, "正在打开系统安装…"],
    ["idle", 0, 0, ""],
    ["unpacking", 0, 0, ""],
  ])("phase %s with %i of %i bytes reads %j", (phase, downloadedBytes, totalBytes, text) => {
    expect(progress_text({ phase, downloadedBytes, totalBytes })).toBe(text);
  });
});
