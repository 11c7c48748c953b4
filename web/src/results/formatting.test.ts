// @vitest-environment node
import { describe, expect, it } from "vitest";
import { courseLabel, formatBeijingTime, format_version_time } from "../ui/formatting";
import { revision_key } from "./revision_key";

// 2024-03-01 16:05:09 UTC is 2024-03-02 00:05:09 in Beijing.
const MOMENT = Date.UTC(2024, 2, 1, 16, 5, 9);

describe("times in Beijing", () => {
  it("shows the Beijing date and a 24-hour clock whatever the computer's zone", () => {
    expect(formatBeijingTime(MOMENT)).toBe("2024/3/2 00:05:09");
    expect(format_version_time(MOMENT)).toBe("2024/3/2 00:05:09（北京时间）");
    expect(format_version_time("soon")).toBe("");
  });
});

describe("courseLabel", () => {
  it.each([
    [{ id: "e1", title: "陪跑", starts: MOMENT, display_marker: "A01" }, "陪跑 · 2024/3/2开课 · #A01"],
    [{ id: "e1", title: "陪跑", starts: Number.NaN, display_marker: "" }, "陪跑 · #e1"],
    [{ id: "e1" }, "#e1"],
  ])("%j reads %j", (enrollment, label) => {
    expect(courseLabel(enrollment)).toBe(label);
  });
});

describe("revision_key", () => {
  const draw = () => "new-key";
  it.each([
    ["a first submission draws a key", null, "短一些", "new-key"],
    ["the same text keeps its key", { text: "短一些", key: "k1" }, "短一些", "k1"],
    ["a changed character draws a new one", { text: "短一些", key: "k1" }, "短一点", "new-key"],
  ])("%s", (_, memory, text, key) => {
    expect(revision_key(memory, text, draw)).toEqual({ text, key });
  });
});
