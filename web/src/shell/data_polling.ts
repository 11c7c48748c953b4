import { useEffect, useRef } from "react";
import type { RequestFunction } from "../native/request_client";
import type { ViewKey } from "./view_paths";

export const POLL_INTERVAL_MS = 2_500;

export interface PollingInput {
  request: RequestFunction;
  /** Signed in and not refused on the companion platform. */
  active: boolean;
  accountId: string;
  role: string;
  view: ViewKey;
  refresh: number;
  /** GET /me; `wanted` tells whether the reply may still be applied. */
  reloadAccount: (wanted: () => boolean) => Promise<unknown>;
  onTasks: (tasks: unknown) => void;
  onLearning: (learning: unknown) => void;
  onProgressStale: (stale: boolean) => void;
}

export function reads_tasks(role: string, view: ViewKey): boolean {
  return role === "member" && (view === "home" || view === "history" || view === "tool");
}

/** Keeps the account snapshot and the open view's data current: one cycle at
 *  once, then every 2,500 ms. A change of account, view, refresh counter or
 *  refusal restarts it and drops the replies of the old cycle. */
export function use_data_polling(input: PollingInput): void {
  const latest = useRef(input);
  latest.current = input;
  const { active, accountId, role, view, refresh } = input;

  useEffect(() => {
    if (!active) return;
    let live = true;
    const wanted = () => live;
    const cycle = () => {
      const { request, reloadAccount, onTasks, onLearning, onProgressStale } = latest.current;
      if (reads_tasks(role, view)) {
        request("/tasks").then(
          (tasks) => {
            if (!live) return;
            onTasks(tasks);
            if (view === "tool") onProgressStale(false);
          },
          () => {
            if (live && view === "tool") onProgressStale(true);
          },
        );
      }
      if (view === "learn") {
        request("/learning").then(
          (learning) => {
            if (live) onLearning(learning);
          },
          () => undefined,
        );
      }
      reloadAccount(wanted).catch(() => undefined);
    };
    cycle();
    const timer = window.setInterval(cycle, POLL_INTERVAL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, [active, accountId, role, view, refresh]);
}
