import { current_route_path } from "../path_router";
import type { ShellOperations } from "../store/operations";
import type { ShellCore } from "../store/shell_core";
import { CONVERSATION_FRONT_DOOR, ViewPaths, type ViewKey } from "../view_paths";

const GUIDED_PREFIX = "/prompt-r1";
// Where the menu opens a view when that is not the view's own path.
const MenuTargets: Partial<Record<ViewKey, string>> = { r1: GUIDED_PREFIX, conversation: CONVERSATION_FRONT_DOOR };

/** Menu navigation between views, the profile view's way back, and the way back from a result. */
export function make_view_navigation({
  state,
  navigate,
}: Pick<ShellCore, "state" | "navigate">): Pick<
  ShellOperations,
  "go_to_view" | "open_business_profile" | "return_to_results" | "results_back_label" | "mark_opened_from_ledger"
> {
  const set_ledger = (ledger: { opened: boolean; page: number }) =>
    state.set(({ records }) => ({ records: { ...records, ledger } }));

  const remember_profile_return = () => {
    const current = current_route_path();
    state.set({ profileReturnPath: current.startsWith(GUIDED_PREFIX) ? current : "/home" });
  };

  const go_to_view = (requested: ViewKey) => {
    const { snapshot, records } = state.get();
    if (requested === "profile") remember_profile_return();
    if (requested !== "wallet" && records.ledger.opened) set_ledger({ ...records.ledger, opened: false });
    const contentMode = snapshot?.newTaskRoute === "prompt-r1";
    const key: ViewKey = contentMode && requested === "tools" ? "r1" : requested;
    state.set({ view: key });
    const target = MenuTargets[key] ?? ViewPaths[key];
    if (target) navigate(target);
    state.set(({ records: now }) => ({ pageError: "", records: { ...now, currentTask: null } }));
  };

  return {
    go_to_view,
    open_business_profile: () => {
      remember_profile_return();
      navigate("/business-profile");
    },
    return_to_results: () => go_to_view(state.get().records.ledger.opened ? "wallet" : "history"),
    results_back_label: () => {
      const { ledger } = state.get().records;
      return ledger.opened ? "返回积分记录（第 " + ledger.page + " 页）" : "返回我的成果";
    },
    mark_opened_from_ledger: (page) => set_ledger({ opened: true, page }),
  };
}
