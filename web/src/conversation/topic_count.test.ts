// @vitest-environment node
import { parse_topic_count } from "./topic_count";

describe("parse_topic_count", () => {
  it.each([
    ["为我的门店做3条下周可拍的短视频选题", { status: "count", count: 3 }],
    ["3条或5条选题", { status: "conflict", counts: [3, 5] }],
    ["3条或者 5 条选题", { status: "conflict", counts: [3, 5] }],
    ["已有3条选题，再做5条选题", { status: "count", count: 5 }],
    ["做0条选题", { status: "invalid", counts: [0] }],
    ["做3.5条选题", { status: "invalid", counts: [3.5] }],
    ["做201条选题", { status: "invalid", counts: [201] }],
    ["3个门店的选题", { status: "none" }],
    ["做3个抖音的选题", { status: "count", count: 3 }],
    ["做3条关于火锅的选题", { status: "none" }],
    ["做3个视频", { status: "none" }],
    ["做3条视频，选题要新", { status: "none" }],
    ["做过3条选题", { status: "none" }],
    ["做3条选题，再来3条题目", { status: "count", count: 3 }],
    ["", { status: "none" }],
  ])("%s reads as %j", (text, reading) => {
    expect(parse_topic_count(text)).toEqual(reading);
  });
});
