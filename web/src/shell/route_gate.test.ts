// @vitest-environment node
import { describe, expect, it } from "vitest";
import { route_gate, type RouteGateInput } from "./route_gate";
import { view_for_path } from "./view_paths";

const HOME_NOTICE = { navigate: { path: "/home", replace: true }, notice: { text: "已返回你的工作台", kind: "info" } };
const replace = (path: string) => ({ navigate: { path, replace: true } });

function gate(path: string, over: Partial<RouteGateInput> & { role?: string; name?: string } = {}) {
  const { role = "member", name = "演示门店", ...rest } = over;
  return route_gate({
    path,
    account: { id: "a1", name, role },
    newTaskRoute: "tools",
    modules: [{ id: "P01" }, { id: "P08" }],
    currentTask: null,
    selectedModule: null,
    profileLoad: { accountId: "a1", profile: { ready: true } },
    ...rest,
  });
}

const guided = { newTaskRoute: "prompt-r1" };
const unready = { profileLoad: { accountId: "a1", profile: { ready: false } } };

describe("route_gate", () => {
  it.each([
    ["/preferences/x", {}, replace("/account")],
    ["/preferences", { role: "teacher" }, replace("/account")],
    ["/tools/P01", { ...guided, currentTask: { id: "t 1" } }, replace("/results/t%201")],
    ["/tools", guided, replace("/prompt-r1")],
    ["/toolsx", guided, { view: "home" }],
    ["/tools/P01", {}, { view: "tool", selectModule: "P01", currentTask: null }],
    ["/tools/P01/action/a1", { selectedModule: "P01", currentTask: { id: "t1" } }, { view: "tool" }],
    ["/tools/X9", {}, { view: "tool", ...replace("/tools") }],
    ["/", {}, replace("/home")],
    ["/login-help", { role: "technical" }, replace("/home")],
    ["/membership", unready, replace("/business-profile")],
    ["/home", { name: "  " }, replace("/business-profile")],
    ["/account/security/phone", unready, { view: "account" }],
    ["/business-profile", unready, { view: "profile" }],
    ["/membership", { ...unready, profileLoad: { accountId: "other", profile: { ready: false } } }, { view: "wallet" }],
    ["/membership", { ...unready, profileLoad: { accountId: "a1", profile: null } }, { view: "wallet" }],
    ["/home", { role: "operations", name: "" }, { view: "home" }],
    ["/account/security/recovery", {}, replace("/account/security")],
    ["/account/security/phone", { role: "agent" }, { view: "account" }],
    ["/conversations", {}, HOME_NOTICE],
    ["/conversations/c1", guided, { view: "conversation" }],
    ["/prompt-r1", {}, { view: "r1" }],
    ["/prompt-r1/workflows/w1", { role: "teacher" }, { view: "r1" }],
    ["/prompt-r1/tool/P01", { role: "visitor" }, { view: "r1" }],
    ["/home", { role: "visitor" }, HOME_NOTICE],
    ["/results/t9", { role: "teacher" }, HOME_NOTICE],
    ["/membership", { role: "teacher" }, HOME_NOTICE],
    ["/staff-invites", { role: "technical" }, { view: "staff" }],
    ["/staff-invites", { role: "operations" }, HOME_NOTICE],
    ["/management", { role: "agent" }, { view: "manage" }],
    ["/results", { currentTask: { id: "t1" } }, { view: "history", currentTask: null }],
    ["/results/t2", {}, { view: "history", currentTask: { id: "t2" } }],
    ["/index.html", {}, { view: "home" }],
  ] as [string, Record<string, unknown>, object][])("%s with %j", (path, over, outcome) => {
    expect(gate(path, over)).toEqual(outcome);
  });

  it("keeps the polled record of the result the path names", () => {
    const polled = { id: "t2", status: "completed", result: "正文" };
    expect(gate("/results/t2/", { currentTask: polled }).currentTask).toBe(polled);
  });
});

describe("view_for_path", () => {
  it.each([
    ["/conversations/c1", "conversation"],
    ["/tools/P01", "tool"],
    ["/results/t1", "history"],
    ["/preferences/x", "preferences"],
    ["/tool-settings", "settings"],
    ["/account", "account"],
    ["/unknown", "home"],
  ])("%s shows %s", (path, view) => {
    expect(view_for_path(path)).toBe(view);
  });
});
