import type { AccountReset, ShellStep, StepRun } from "./shell_core";

/** The runs views register for the shell's steps, in registration order. */
export function step_registry() {
  const runs = new Map<ShellStep, Set<StepRun>>();
  return {
    register(step: ShellStep, run: StepRun): () => void {
      const list = runs.get(step) ?? new Set<StepRun>();
      runs.set(step, list);
      list.add(run);
      return () => {
        list.delete(run);
      };
    },
    async run(step: ShellStep): Promise<void> {
      for (const run of [...(runs.get(step) ?? [])]) await run();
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
    run(previousAccountId: string): void {
      if (previousAccountId === "") return;
      for (const reset of [...resets]) reset(previousAccountId);
    },
  };
}
