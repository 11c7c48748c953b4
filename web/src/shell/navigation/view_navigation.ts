import { current_route_path } from "../path_router";
import type { ShellOperations } from "../store/operations";
import type { ShellCore } from "../store/shell_core";
import { ViewPaths, type ViewKey } from "../view_paths";

const GUIDED_PREFIX = "/prompt-r1";

/** Menu navigation between views, the profile view's way back, and the way back from a result. */
export function make_view_navigation({
  state,
  navigate,
}: Pick<ShellCore, "state" | "navigate">): Pick<
  ShellOperations,
  "go_to_view" | "return_to_results" | "results_back_label" | "mark_opened_from_ledger"
> {
  const set_ledger = (ledger: { opened: boolean; page: number }) =>
    state.set(({ records }) => ({ records: { ...records, ledger } }));

  const go_to_view = (requested: ViewKey) => {
    const { snapshot, records } = state.get();
    const current = current_route_path();
    if (requested === "profile")
      state.set({ profileReturnPath: current.startsWith(GUIDED_PREFIX) ? current : "/home" });
    if (requested !== "wallet" && records.ledger.opened) set_ledger({ ...records.ledger, opened: false });
    const contentMode = snapshot?.newTaskRoute === "prompt-r1";
    const key: ViewKey = contentMode && requested === "tools" ? "r1" : requested;
    state.set({ view: key });
    const target = key === "r1" ? GUIDED_PREFIX : ViewPaths[key];
    if (target) navigate(target);
    state.set(({ records: now }) => ({ pageError: "", records: { ...now, currentTask: null } }));
  };

  return {
    go_to_view,
    return_to_results: () => go_to_view(state.get().records.ledger.opened ? "wallet" : "history"),
    results_back_label: () => {
      const { ledger } = state.get().records;
      return ledger.opened ? "返回积分记录（第 " + ledger.page + " 页）" : "返回我的成果";
    },
    mark_opened_from_ledger: (page) => set_ledger({ opened: true, page }),
  };
}
