import type { TaskStub } from "./route_gate";
import { is_account_security_path, type ViewKey } from "./view_paths";

/** One place in the workspace that a view's component fills. `perAccount` places start anew
 *  when the signed-in account changes; `hidden` ones stay mounted but out of sight. */
export interface ViewPlace {
  name: string;
  perAccount?: boolean;
  hidden?: boolean;
}

export interface MountInputs {
  view: ViewKey;
  role: string;
  contentMode: boolean;
  costBased: boolean;
  path: string;
  currentTask: TaskStub | null;
  selectedModule: string | null;
  learningLoaded: boolean;
  managementLoaded: boolean;
  pageError: string;
}

const DATA_VIEWS = new Set<ViewKey>(["learn", "manage", "teaching"]);

function data_loaded(inputs: MountInputs): boolean {
  if (inputs.view === "learn") return inputs.learningLoaded;
  if (inputs.view === "manage") return inputs.managementLoaded;
  return inputs.learningLoaded && inputs.managementLoaded;
}

/** Whether a data view still waits for its first read; a page error takes its place instead. */
export function shows_loading(inputs: MountInputs): boolean {
  return DATA_VIEWS.has(inputs.view) && !data_loaded(inputs) && inputs.pageError === "";
}

/** The places the workspace shows for a view, in order; several may show at once. */
export function view_places(inputs: MountInputs): ViewPlace[] {
  const { view, role, contentMode, currentTask } = inputs;
  const member = role === "member";
  const guidedTask = currentTask?.kind === "r1";
  const places: Array<ViewPlace | false> = [
    view === "home" && member && contentMode && { name: "mode-home" },
    view === "conversation" && member && contentMode && { name: "conversation", perAccount: true },
    (view === "r1" || (view === "history" && guidedTask)) && { name: "guided-workflow-" + view, perAccount: true },
    view === "staff" && role === "technical" && { name: "staff" },
    view === "home" && member && !contentMode && { name: "direct-tool-home" },
    view === "home" && !member && { name: "staff-home" },
    view === "tools" && { name: "tool-directory" },
    view === "tool" && inputs.selectedModule !== null && { name: "tool-form" },
    view === "history" && !guidedTask && { name: "result-page" },
    view === "history" && { name: "history-list", hidden: currentTask !== null },
    view === "account" &&
      (is_account_security_path(inputs.path) ? { name: "account-security", perAccount: true } : { name: "account" }),
    view === "wallet" && { name: inputs.costBased ? "membership-quota" : "wallet" },
    view === "learn" && inputs.learningLoaded && { name: "learn" },
    // Mounted while its snapshot is still read: the desk begins reads of its own beside it.
    view === "manage" && { name: "management" },
    view === "teaching" &&
      (role === "technical" || role === "operations") &&
      inputs.learningLoaded &&
      inputs.managementLoaded && { name: "teaching" },
    view === "settings" && { name: "settings" },
  ];
  return places.filter((place): place is ViewPlace => place !== false);
}
