// @vitest-environment node
import { CapabilityCatalogue } from "../catalogue/capabilities";
import { capability_defaults, capability_fields, FieldMetadata } from "./metadata";

const keys = (id: string) => capability_fields(id).map((field) => field.key);
const required_keys = (id: string) =>
  capability_fields(id)
    .filter((field) => field.required)
    .map((field) => field.key);

describe("field metadata", () => {
  it("describes 96 keys, each used by some capability", () => {
    const used = new Set(CapabilityCatalogue.flatMap((entry) => entry.fields));
    expect(Object.keys(FieldMetadata).sort()).toEqual([...used].sort());
    expect(used.size).toBe(96);
  });

  it("resolves the weekly batch's fields in order", () => {
    const fields = capability_fields("M04-06");
    expect(fields.map((field) => field.key)).toEqual([
      "dates",
      "frequency",
      "bias",
      "durations",
      "shootingConditions",
      "deliveryChecklist",
      "selectedCopyVersionIds",
    ]);
    expect(fields.at(-1)?.kind).toBe("server");
  });

  it.each([
    ["E02", ["text"]],
    ["T02", ["industryOrKeyword"]],
    ["T03", ["industry", "city", "advantages"]],
    ["M04-01", ["count"]],
    ["M04-02", ["selectedTopic", "durations"]],
    ["M04-03", ["selectedCopy", "duration"]],
    ["M04-04", ["topic", "coreMessage"]],
    ["M04-05", ["referenceSourceIds", "duration", "deliverables"]],
    ["M04-06", ["frequency", "durations"]],
    ["M05", ["selectedCopy", "sections"]],
    ["V02", ["businessStage"]],
    ["V04", ["competitorSourceIds"]],
    ["M01", []],
    ["V03", []],
  ])("%s requires %j", (id, expected) => {
    expect(required_keys(id)).toEqual(expected);
  });

  it("requires a key for one capability and not for another", () => {
    expect(capability_fields("T03").find((field) => field.key === "industry")?.required).toBe(true);
    expect(capability_fields("E02").find((field) => field.key === "industry")?.required).toBe(false);
  });

  it.each(["aspectRatio", "topicCategory", "level", "scope", "metrics", "matrixAccounts", "nickname"])(
    "%s travels in the input",
    (key) => expect(FieldMetadata[key].parameter).toBeFalsy(),
  );

  it("answers an unknown capability with no fields and no defaults", () => {
    expect(keys("P01")).toEqual([]);
    expect(capability_defaults("Z99")).toEqual({});
  });
});

describe("capability_defaults", () => {
  it.each([
    ["M03", { level: "basic" }],
    ["M04-01", { count: 20 }],
    ["M04-02", { durations: [15, 30, 60] }],
    ["M04-04", { coverMode: "single" }],
    ["M04-05", { deliverables: ["copy"] }],
    [
      "M04-06",
      {
        frequency: 7,
        durations: [15, 30, 60],
        deliveryChecklist: ["topic", "copy", "title", "tags", "storyboard", "schedule"],
      },
    ],
    ["V03", {}],
  ])("%s", (id, expected) => expect(capability_defaults(id)).toEqual(expected));

  it("hands every form its own lists", () => {
    const first = capability_defaults("M04-06");
    const second = capability_defaults("M04-06");
    (first.deliveryChecklist as string[]).push("cover");
    expect(second.deliveryChecklist).toHaveLength(6);
    expect(capability_defaults("M04-06").deliveryChecklist).toHaveLength(6);
    expect(FieldMetadata.deliveryChecklist.default).toHaveLength(6);
  });
});
