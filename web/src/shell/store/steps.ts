import type { AccountDeparture, AccountReset, LeaveCheck, ShellStep, StepRun } from "./shell_core";

/** The runs areas and views register for the shell's steps. Runs with a slot go in the order of
 *  `order` (the operation table's), whatever order they were registered in; runs without one
 *  (a view's own) follow, in registration order. */
export function step_registry<Slot extends string>(order: readonly Slot[]) {
  const runs = new Map<ShellStep, Set<{ run: StepRun; rank: number }>>();
  return {
    register(step: ShellStep, run: StepRun, slot?: Slot): () => void {
      const list = runs.get(step) ?? new Set();
      runs.set(step, list);
      const entry = { run, rank: slot === undefined ? order.length : order.indexOf(slot) };
      list.add(entry);
      return () => {
        list.delete(entry);
      };
    },
    async run(step: ShellStep): Promise<void> {
      const ordered = [...(runs.get(step) ?? [])].sort((a, b) => a.rank - b.rank);
      for (const { run } of ordered) await run();
    },
  };
}

/** The drops views register for what they keep outside the shell, per account. */
export function account_reset_registry() {
  const resets = new Set<AccountReset>();
  return {
    register(reset: AccountReset): () => void {
      resets.add(reset);
      return () => {
        resets.delete(reset);
      };
    },
    run(previousAccountId: string, departure: AccountDeparture): void {
      if (previousAccountId === "") return;
      for (const reset of [...resets]) reset(previousAccountId, departure);
    },
  };
}

/** The page-leave guard of one shell: while any registered check finds unsaved work, closing or
 *  reloading the page asks the browser's confirmation. One listener, there only while the shell
 *  is, so replaced shells leave none behind. */
export function leave_guard() {
  const checks = new Set<LeaveCheck>();
  const ask = (event: BeforeUnloadEvent) => {
    if (![...checks].some((unsaved) => unsaved())) return;
    event.preventDefault();
    // Older engines ask only when a return value is set.
    event.returnValue = "";
  };
  return {
    register(check: LeaveCheck): () => void {
      checks.add(check);
      return () => {
        checks.delete(check);
      };
    },
    /** Adding the same listener twice keeps one, so a strict-mode remount may arm again. */
    arm: () => window.addEventListener("beforeunload", ask),
    disarm: () => window.removeEventListener("beforeunload", ask),
  };
}
