// @vitest-environment node
import {
  allowed_modes,
  CapabilityCatalogue,
  CapabilityGroups,
  find_capability,
  is_capability_id,
} from "./capabilities";

describe("capability lookups", () => {
  it.each([
    ["M01", true],
    ["M04-06", true],
    ["m01", false],
    ["P01", false],
    [1, false],
    [undefined, false],
    [null, false],
  ])("is_capability_id(%s) is %s", (value, expected) => {
    expect(is_capability_id(value)).toBe(expected);
  });

  it("finds an entry by id and nothing for a direct tool", () => {
    expect(find_capability("V03")).toMatchObject({ name: "五账号矩阵搭建与运维服务", positioning: "required" });
    expect(find_capability("P01")).toBeUndefined();
  });

  it("holds 24 capabilities with distinct ids", () => {
    expect(new Set(CapabilityCatalogue.map((entry) => entry.id)).size).toBe(24);
  });
});

describe("capability groups", () => {
  const tools_of = (group: string) =>
    CapabilityGroups.find((entry) => entry.id === group)!.modules.flatMap((module) => module.tools);

  it("offers every capability but E02 in exactly one group", () => {
    const offered = CapabilityGroups.flatMap((group) => group.modules.flatMap((module) => module.tools));
    expect(offered.sort()).toEqual(
      CapabilityCatalogue.map((entry) => entry.id)
        .filter((id) => id !== "E02")
        .sort(),
    );
  });

  it("builds the trial and service groups one module per capability, in catalogue order", () => {
    expect(tools_of("trial")).toEqual(["T01", "T02", "T03"]);
    expect(CapabilityGroups[2].modules[0]).toEqual({ id: "V01", name: "高阶账号深度诊断服务", tools: ["V01"] });
    expect(tools_of("service")).toHaveLength(8);
  });
});

describe("allowed_modes", () => {
  const access = (change: object) => ({
    id: "M04-01",
    allowed: true,
    enabled: true,
    allowedModes: ["rewrite", "single"],
    ...change,
  });

  it.each([
    ["without a source rewrite is left out", access({}), false, ["single"]],
    ["with a source rewrite is offered", access({}), true, ["rewrite", "single"]],
    ["a disabled entry offers nothing", access({ enabled: false }), true, []],
    ["a refused entry offers nothing", access({ allowed: false }), false, []],
    ["no entry offers nothing", undefined, false, []],
    ["rewrite alone without a source offers nothing", access({ allowedModes: ["rewrite"] }), false, []],
  ])("%s", (_case, entry, has_source, expected) => {
    expect(allowed_modes(entry, has_source)).toEqual(expected);
  });
});
