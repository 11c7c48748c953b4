// @vitest-environment node
import { shows_loading, view_places, type MountInputs } from "./view_mounting";

const base: MountInputs = {
  view: "home",
  role: "member",
  contentMode: false,
  costBased: false,
  path: "/home",
  currentTask: null,
  selectedModule: null,
  learningLoaded: false,
  managementLoaded: false,
  pageError: "",
};

const names = (inputs: Partial<MountInputs>) => view_places({ ...base, ...inputs }).map((place) => place.name);

describe("view mounting", () => {
  it.each<[string, Partial<MountInputs>, string[]]>([
    ["member home, content mode", { contentMode: true }, ["mode-home"]],
    ["member home, direct tools", {}, ["direct-tool-home"]],
    ["staff home", { role: "agent" }, ["staff-home"]],
    ["conversation outside the content mode", { view: "conversation" }, []],
    ["conversation in the content mode", { view: "conversation", contentMode: true }, ["conversation"]],
    ["guided workflow", { view: "r1", path: "/prompt-r1" }, ["guided-workflow-r1"]],
    [
      "guided result",
      { view: "history", currentTask: { id: "t", kind: "r1" } },
      ["guided-workflow-history", "history-list"],
    ],
    ["direct result", { view: "history", currentTask: { id: "t" } }, ["result-page", "history-list"]],
    ["tool form without a module", { view: "tool" }, []],
    ["tool form", { view: "tool", selectedModule: "A1" }, ["tool-form"]],
    ["wallet, points", { view: "wallet" }, ["wallet"]],
    ["wallet, cost-based", { view: "wallet", costBased: true }, ["membership-quota"]],
    ["account page", { view: "account", path: "/account" }, ["account"]],
    ["account security", { view: "account", path: "/account/security/ai" }, ["account-security"]],
    ["staff list for technical only", { view: "staff", role: "operations" }, []],
    ["teaching waits for both snapshots", { view: "teaching", role: "technical", managementLoaded: true }, []],
    ["teaching", { view: "teaching", role: "technical", managementLoaded: true, learningLoaded: true }, ["teaching"]],
    ["management of an agent", { view: "manage", role: "agent", managementLoaded: true }, ["management"]],
    // The desk begins reads of its own while the shell still reads its snapshot.
    ["management while its snapshot is read", { view: "manage", role: "operations" }, ["management"]],
  ])("%s", (_case, inputs, expected) => {
    expect(names(inputs)).toEqual(expected);
  });

  it("keeps the history list mounted but hidden while a result is shown", () => {
    const list = view_places({ ...base, view: "history", currentTask: { id: "t" } }).find(
      (p) => p.name === "history-list",
    );
    expect(list?.hidden).toBe(true);
    expect(view_places({ ...base, view: "history" }).find((p) => p.name === "history-list")?.hidden).toBe(false);
  });

  it.each<[Partial<MountInputs>, boolean]>([
    [{ view: "learn" }, true],
    [{ view: "learn", learningLoaded: true }, false],
    [{ view: "learn", pageError: "页面加载失败：x" }, false],
    [{ view: "teaching", managementLoaded: true }, true],
    [{ view: "manage", managementLoaded: true }, false],
    [{ view: "home" }, false],
  ])("loading line for %j: %s", (inputs, expected) => {
    expect(shows_loading({ ...base, ...inputs })).toBe(expected);
  });
});
