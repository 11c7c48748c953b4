// @vitest-environment node
import { describe, expect, it } from "vitest";
import { action_waiting, read_action_route } from "./action_route";

describe("the action route of a tool page", () => {
  it.each([
    ["/tools/P01/action/act-1", { toolId: "P01", actionId: "act-1" }],
    ["/tools/P01/action/%E8%A1%8C%E5%8A%A8", { toolId: "P01", actionId: "行动" }],
    ["/tools/P01/action/%E0%A4%A", { toolId: "P01", actionId: "%E0%A4%A" }],
    ["/tools/P01", null],
    ["/tools/P01/action/", null],
    ["/learning", null],
  ])("%s reads as %j", (path, route) => {
    expect(read_action_route(path)).toEqual(route);
  });

  it.each([
    ["/tools/P01", "", false],
    ["/tools/P01/action/a1", "", true],
    ["/tools/P01/action/a1", "/tools/P01/action/a0", true],
    ["/tools/P01/action/a1", "/tools/P01/action/a1", false],
  ])("%s with %j loaded waits: %s", (path, loaded, waiting) => {
    expect(action_waiting(path, loaded)).toBe(waiting);
  });
});
