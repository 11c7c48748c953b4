// @vitest-environment node
import { password_rule, is_valid_phone, new_password_complaint, sms_retry_at } from "./sms_rules";
import { runtime_status_labels } from "../shell";

describe("phone rule", () => {
  it.each([
    ["13800138000", true],
    ["+8613800138000", true],
    ["  19912345678  ", true],
    ["12800138000", false],
    ["1380013800", false],
    ["+8513800138000", false],
    ["138001380001", false],
    ["", false],
  ])("%j -> %s", (text, accepted) => {
    expect(is_valid_phone(text)).toBe(accepted);
  });
});

describe("password rule", () => {
  it.each([
    ["  a    ", "密码至少6位"],
    ["abcde", "密码至少6位"],
    ["abcdef", ""],
    ["123456789012345", ""],
    ["1234567890123456", "密码最多15位，请缩短后重试"],
    ["   abcdef   ", ""],
  ])("%j -> %j", (text, complaint) => {
    expect(password_rule(text)).toBe(complaint);
  });
});

describe("new password and its confirmation", () => {
  it.each([
    ["abc", "abcdef", "密码至少6位"],
    ["abcdef", "1234567890123456", "密码最多15位，请缩短后重试"],
    ["abcdef", "abcdeg", "不一致"],
    [" abcdef", "abcdef", "不一致"],
    ["abcdef", "abcdef", ""],
  ])("%j and %j -> %j", (password, confirm, complaint) => {
    expect(new_password_complaint(password, confirm, "不一致")).toBe(complaint);
  });
});

describe("wait before a new code", () => {
  const now = 1_000_000;
  it.each([
    [{ code: "SMS_RATE_LIMITED", details: { retryAt: now + 10_000 } }, now + 10_000],
    [{ code: "SMS_RATE_LIMITED", details: { retryAt: "soon" } }, 0],
    [{ code: "SMS_RATE_LIMITED", details: { retryAt: Infinity } }, 0],
    [{ code: "SMS_UNAVAILABLE" }, now + 60_000],
    [{ code: "OTHER" }, 0],
    ["text", 0],
  ])("%j -> %d", (error, until) => {
    expect(sms_retry_at(error, now)).toBe(until);
  });
});

describe("runtime status labels", () => {
  it.each([
    [{ generationMode: "service-preview" }, "服务联测", "AI生成未开通", "积分"],
    [{ model: "simulation" }, "本机演练", "演练模式 · 无付费调用", "演练积分"],
    [{ generationMode: "controlled-model", releaseChannel: "stable" }, "AI服务", "已连接", "积分"],
    [{ generationMode: "controlled-model", releaseChannel: "beta" }, "受控 AI 测试", "受控 AI 测试", "积分"],
    [{ generationMode: "other", model: "simulation" }, "运行状态待确认", "状态待确认", "积分"],
    [null, "运行状态待确认", "状态待确认", "积分"],
  ])("%j", (status, title, badge, points) => {
    const labels = runtime_status_labels(status);
    expect([labels.title, labels.badge, labels.points]).toEqual([title, badge, points]);
  });
});
