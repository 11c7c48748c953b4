// @vitest-environment node
import { direct_tool_preset, drop_hidden_values, visible_fields } from "./direct_tool_fields";

const FIELDS = [
  { name: "platform" },
  { name: "otherPlatform", showWhen: { field: "platform", value: "其他平台" } },
  { name: "notice", showWhen: { field: "violation", value: "是" } },
  { name: "ghost", showWhen: { field: "absent", value: "" } },
];

describe("direct-tool field conditions", () => {
  it.each([
    [
      "condition met",
      { platform: "其他平台", otherPlatform: "小红书", violation: "否" },
      ["platform", "otherPlatform"],
    ],
    ["condition not met", { platform: "抖音", otherPlatform: "小红书", violation: "否" }, ["platform"]],
    ["exact comparison only", { platform: "抖音", violation: "是，已收到违规通知" }, ["platform"]],
    ["exact match", { platform: "抖音", violation: "是" }, ["platform", "notice"]],
  ])("visible fields: %s", (_case, values, expected) => {
    expect(visible_fields(FIELDS, values).map((field) => field.name)).toEqual(expected);
  });

  it("drops the values of hidden fields and keeps the rest, leaving the form's values alone", () => {
    const values = { platform: "抖音", otherPlatform: "小红书", violation: "否", notice: "通知", extra: 1 };
    expect(drop_hidden_values(FIELDS, values)).toEqual({ platform: "抖音", violation: "否", extra: 1 });
    expect(values.otherPlatform).toBe("小红书");
    const shown_again = { ...values, platform: "其他平台" };
    expect(drop_hidden_values(FIELDS, shown_again)).toMatchObject({ otherPlatform: "小红书" });
  });

  it("meets no condition on an absent field", () => {
    expect(visible_fields(FIELDS, {}).map((field) => field.name)).toEqual(["platform"]);
  });
});

describe("direct-tool presets", () => {
  it.each([
    ["P01", "accountReference", "账号主页和近期情况"],
    ["T01", "accountReference", "账号主页和近期情况"],
    ["P04", "videoReference", "视频或代表作品内容"],
  ])("%s %s", (tool, field, label) => {
    expect(direct_tool_preset(tool, field)?.label).toBe(label);
  });

  it("has none for other tools or fields", () => {
    expect(direct_tool_preset("P04", "accountReference")).toBeUndefined();
    expect(direct_tool_preset("toString", "accountReference")).toBeUndefined();
  });
});
