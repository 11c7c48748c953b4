import { error_message } from "../../native/request_error";
import { read_snapshot_record, read_task_list } from "../store/replies";
import { is_reply_dropped } from "../store/scoped_requests";
import { account_id_of } from "../store/shell_state";
import type { ShellSession } from "../session/session_types";
import type { ViewKey } from "../view_paths";

const TEXT_VIEW_LOAD_FAILED = "页面加载失败：";

export function reads_tasks(role: string, view: ViewKey): boolean {
  return role === "member" && (view === "home" || view === "history" || view === "tool");
}

/** Loads the data a view needs; the first failure stops the rest from being stored. A reply
 *  is stored only while the account that asked is still the signed-in one of this shell. */
export function make_view_data_loader(session: Pick<ShellSession, "state" | "requests" | "fillRecords" | "refused">) {
  const { state, requests, fillRecords, refused } = session;
  return async (view?: ViewKey) => {
    const shown = state.get();
    if (shown.snapshot === null || refused()) return;
    const key = view ?? shown.view;
    const account = account_id_of(shown);
    const role = shown.snapshot.account.role;
    const { shell_request } = requests;
    try {
      if (reads_tasks(role, key) && !fillRecords(account, { tasks: read_task_list(await shell_request("/tasks")) })) {
        return;
      }
      if (
        key === "learn" &&
        !fillRecords(account, { learning: read_snapshot_record(await shell_request("/learning")) })
      ) {
        return;
      }
      if (key === "manage" || key === "teaching") {
        // Neither read needs the other's reply, so both are sent at once; they are stored in
        // order, and a failed management read still stops the learning one from being stored.
        const management = shell_request("/management");
        const learning = role === "agent" ? null : shell_request("/learning");
        void learning?.catch(() => undefined);
        if (!fillRecords(account, { management: read_snapshot_record(await management) })) return;
        if (learning) fillRecords(account, { learning: read_snapshot_record(await learning) });
      }
    } catch (failure) {
      if (is_reply_dropped(failure) || account_id_of(state.get()) !== account) return;
      state.set({ pageError: TEXT_VIEW_LOAD_FAILED + error_message(failure) });
    }
  };
}
