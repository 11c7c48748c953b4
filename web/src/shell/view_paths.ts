export type ViewKey =
  | "home"
  | "conversation"
  | "tools"
  | "tool"
  | "history"
  | "wallet"
  | "profile"
  | "learn"
  | "manage"
  | "teaching"
  | "staff"
  | "settings"
  | "account"
  | "r1"
  | "preferences";

// The views that have one path of their own; menu navigation and the route check share it.
export const ViewPaths: Partial<Record<ViewKey, string>> = {
  home: "/home",
  conversation: "/conversations",
  preferences: "/preferences",
  tools: "/tools",
  history: "/results",
  wallet: "/membership",
  profile: "/profiles",
  learn: "/learning",
  manage: "/management",
  teaching: "/teaching",
  staff: "/staff-invites",
  settings: "/tool-settings",
  account: "/account",
};

// The conversation front door; the view's own path is the conversation list.
export const CONVERSATION_FRONT_DOOR = "/conversations/";

// The views each role may open; `r1` is open to every role and not listed.
export const RoleViews: Record<string, readonly ViewKey[]> = {
  member: ["home", "conversation", "tools", "tool", "history", "wallet", "profile", "learn", "account"],
  teacher: ["home", "learn", "account"],
  assistant: ["home", "learn", "account"],
  agent: ["home", "manage", "account"],
  operations: ["home", "manage", "teaching", "account"],
  technical: ["home", "manage", "teaching", "staff", "settings", "account"],
};

export function view_for_path(path: string): ViewKey {
  if (path.startsWith("/conversations/")) return "conversation";
  if (path.startsWith("/tools/")) return "tool";
  if (path.startsWith("/results/")) return "history";
  if (path.startsWith("/preferences/")) return "preferences";
  const row = (Object.entries(ViewPaths) as [ViewKey, string][]).find(([, view_path]) => view_path === path);
  return row ? row[0] : "home";
}

export function is_account_security_path(path: string): boolean {
  return path === "/account/security" || path.startsWith("/account/security/");
}

// The part of a path after `prefix` up to the next slash.
export function path_segment_after(path: string, prefix: string): string {
  const rest = path.slice(prefix.length);
  const slash = rest.indexOf("/");
  return slash === -1 ? rest : rest.slice(0, slash);
}
