import { useEffect, useRef } from "react";
import { read_snapshot_record, read_task_list } from "../store/replies";
import { account_id_of } from "../store/shell_state";
import type { ShellSession } from "../session/session_types";
import { useShellState } from "../store";
import { reads_tasks } from "./load_view_data";

export const POLL_INTERVAL_MS = 2_500;

/** Keeps the account snapshot and the open view's data current while an account is signed in and
 *  not refused: one cycle at once, then every 2,500 ms. A change of account, view, refresh counter
 *  or refusal restarts it and drops the replies of the old cycle; a reply is stored only for the
 *  account that asked. The view's data is read by the view loader on the same changes of view,
 *  account and refusal, so the cycle that such a change starts reads only the account at once:
 *  no path is read twice at the same moment. */
export function useDataPolling(session: ShellSession): void {
  const accountId = useShellState(account_id_of);
  const role = useShellState((state) => state.snapshot?.account.role ?? "");
  const view = useShellState((state) => state.view);
  const refresh = useShellState((state) => state.refresh);
  const active = accountId !== "" && !session.refused();
  // What the view loader last read for: the shell, the account and the view.
  const loaded = useRef<{ session: ShellSession; accountId: string; view: string } | null>(null);

  useEffect(() => {
    if (!active) {
      loaded.current = null;
      return;
    }
    const last = loaded.current;
    const just_loaded = last === null || last.session !== session || last.accountId !== accountId || last.view !== view;
    loaded.current = { session, accountId, view };
    let live = true;
    const wanted = () => live;
    const { requests, fillRecords, reloadAccountIf } = session;
    const cycle = (view_data: boolean) => {
      if (view_data && reads_tasks(role, view)) {
        requests.shell_request("/tasks").then(
          (tasks) => {
            if (!live) return;
            fillRecords(accountId, { tasks: read_task_list(tasks) });
            if (view === "tool") fillRecords(accountId, { progressStale: false });
          },
          () => {
            if (live && view === "tool") fillRecords(accountId, { progressStale: true });
          },
        );
      }
      if (view_data && view === "learn") {
        requests.shell_request("/learning").then(
          (learning) => {
            if (live) fillRecords(accountId, { learning: read_snapshot_record(learning) });
          },
          () => undefined,
        );
      }
      reloadAccountIf(wanted).catch(() => undefined);
    };
    cycle(!just_loaded);
    const timer = window.setInterval(() => cycle(true), POLL_INTERVAL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, [session, active, accountId, role, view, refresh]);
}
