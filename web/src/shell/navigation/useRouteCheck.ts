import { useEffect } from "react";
import type { ShellSession } from "../session/session_types";
import { route_gate } from "../route_gate";
import { usePath, useShellState } from "../store";

/** The route check: runs on every change of path, account, nickname, role, content mode,
 *  profile readiness or refusal, and applies its outcome in order. */
export function useRouteCheck(session: ShellSession, refused: boolean): void {
  const path = usePath();
  const accountId = useShellState((state) => state.snapshot?.account.id ?? "");
  const name = useShellState((state) => state.snapshot?.account.name ?? "");
  const role = useShellState((state) => state.snapshot?.account.role ?? "");
  const newTaskRoute = useShellState((state) => state.snapshot?.newTaskRoute);
  const profileReady = useShellState((state) => state.profileGate?.snapshot?.ready);
  const profileLoading = useShellState((state) => state.profileGate?.loading);

  useEffect(() => {
    const { state, navigate, setNotice } = session;
    const { snapshot, profileGate: gate, records } = state.get();
    if (!snapshot || refused) return;
    const outcome = route_gate({
      path,
      account: snapshot.account,
      newTaskRoute: snapshot.newTaskRoute,
      modules: snapshot.modules ?? [],
      currentTask: records.currentTask,
      selectedModule: records.selectedModule,
      profileLoad: gate && !gate.loading ? { accountId: gate.accountId, profile: gate.snapshot ?? null } : null,
    });
    if (outcome.navigate) navigate(outcome.navigate.path, { replace: true });
    if (outcome.notice) setNotice(outcome.notice.text, outcome.notice.kind);
    if (outcome.view) state.set({ view: outcome.view, pageError: "" });
    const { selectModule, currentTask } = outcome;
    if (selectModule !== undefined)
      state.set(({ records: now }) => ({ records: { ...now, selectedModule: selectModule } }));
    if (currentTask !== undefined) state.set(({ records: now }) => ({ records: { ...now, currentTask } }));
  }, [session, path, accountId, name, role, newTaskRoute, profileReady, profileLoading, refused]);
}
