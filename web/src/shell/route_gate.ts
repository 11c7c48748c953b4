import { is_account_security_path, path_segment_after, RoleViews, view_for_path, type ViewKey } from "./view_paths";

export type TaskStub = { id: string; [field: string]: unknown };

export type RouteGateInput = {
  path: string;
  account: { id: string; name?: string | null; role: string };
  newTaskRoute?: string | null;
  modules: readonly { id: string }[];
  currentTask: TaskStub | null;
  selectedModule: string | null;
  // The shell's business-profile load: whose it is and the profile once loaded.
  profileLoad: { accountId: string; profile: { ready?: unknown } | null } | null;
};

// What the shell must do, in this order: change the address, show a notice, make a view
// current (clearing the page error), select a module, set or clear the current task.
export type RouteGateOutcome = {
  navigate?: { path: string; replace: true };
  notice?: { text: string; kind: "info" };
  view?: ViewKey;
  selectModule?: string;
  currentTask?: TaskStub | null;
};

const TEXT_RETURNED_HOME = "已返回你的工作台";
const SIGNED_OUT_PATHS = new Set(["/", "/login", "/register", "/login-help"]);

function replace_with(path: string): RouteGateOutcome {
  return { navigate: { path, replace: true } };
}

function is_tools_path(path: string): boolean {
  return path === "/tools" || path.startsWith("/tools/");
}

// In the content mode the direct-tool paths are closed: the open result, else the guided page.
export function guided_route_redirect(
  path: string,
  newTaskRoute: string | null | undefined,
  currentTask: TaskStub | null,
): string | undefined {
  if (newTaskRoute !== "prompt-r1" || !is_tools_path(path)) return undefined;
  return currentTask?.id ? "/results/" + encodeURIComponent(currentTask.id) : "/prompt-r1";
}

function needs_business_profile(input: RouteGateInput): boolean {
  const { account, profileLoad, path } = input;
  if (account.role !== "member" || !profileLoad || profileLoad.accountId !== account.id || !profileLoad.profile) {
    return false;
  }
  const unready = (account.name ?? "").trim() === "" || profileLoad.profile.ready !== true;
  return unready && !is_account_security_path(path) && path !== "/business-profile";
}

function view_key(path: string): ViewKey {
  if (path === "/business-profile") return "profile";
  if (path === "/prompt-r1" || path.startsWith("/prompt-r1/")) return "r1";
  if (is_account_security_path(path)) return "account";
  return view_for_path(path);
}

// The route check of the signed-in shell; the first rule that applies decides.
export function route_gate(input: RouteGateInput): RouteGateOutcome {
  const { path, account, newTaskRoute } = input;
  if (path.startsWith("/preferences")) return replace_with("/account");
  const guided_target = guided_route_redirect(path, newTaskRoute, input.currentTask);
  if (guided_target !== undefined) return replace_with(guided_target);
  if (SIGNED_OUT_PATHS.has(path)) return replace_with("/home");
  if (needs_business_profile(input)) return replace_with("/business-profile");
  if (path === "/account/security/recovery") return replace_with("/account/security");

  const view = view_key(path);
  const allowed = RoleViews[account.role] ?? [];
  if ((view === "conversation" && newTaskRoute !== "prompt-r1") || (view !== "r1" && !allowed.includes(view))) {
    return { ...replace_with("/home"), notice: { text: TEXT_RETURNED_HOME, kind: "info" } };
  }

  if (view === "tool") {
    const module_id = path_segment_after(path, "/tools/");
    if (!input.modules.some((module) => module.id === module_id)) return { view, ...replace_with("/tools") };
    if (module_id === input.selectedModule) return { view };
    return { view, selectModule: module_id, currentTask: null };
  }
  if (view === "history") {
    const task_id = path.startsWith("/results/") ? path_segment_after(path, "/results/") : "";
    if (task_id === "") return { view, currentTask: null };
    // The polled record of the same result is kept rather than cut back to its id.
    return { view, currentTask: input.currentTask?.id === task_id ? input.currentTask : { id: task_id } };
  }
  return { view };
}
